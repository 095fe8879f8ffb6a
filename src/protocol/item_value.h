#pragma once
// What the value of a read reply means: the register value from its two bytes, and
// the unit the parameter help states for it. Values are register values throughout;
// nothing is scaled.

#include <cstdint>

namespace kestrel::protocol {

// The register value of item `number` from the reply's high and low byte: the 16-bit
// items (8 to 11) use both bytes, the calibration angle (15) is the low byte as a
// signed 8-bit number, every other item is the low byte.
std::int32_t readReplyValue(int number, std::uint8_t high, std::uint8_t low);

// The unit of the item's value ("°C", "x 10 ms"), or nullptr for a plain register
// value.
const char* itemUnit(int number);

}  // namespace kestrel::protocol
