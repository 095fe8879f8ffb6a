/*
 * Turns the two value bytes of a read reply into a register value and gives the unit shown for an
 * item, both chosen by item number alone.
 */
#include "protocol/item_value.h"

#include "protocol/mcu_contract.h"

namespace kestrel::protocol {

std::int32_t readReplyValue(int number, std::uint8_t high, std::uint8_t low) {
    // Bytes 2 and 1 give 2 * 256 + 1 = 513.
    if (isSixteenBitItem(number)) return high * 256 + low;
    // The cast makes the top bit a sign, so 236 becomes -20.
    if (number == item::CalibrationAngle) return static_cast<std::int8_t>(low);
    return low;
}

const char* itemUnit(int number) {
    switch (number) {
        case item::MaxTemperature:
        case item::PresentTemperature: return "°C";
        case item::OverTemperaturePeriod:
        case item::OverVoltagePeriod:
        case item::OverLoadPeriod: return "x 10 ms";
        default: return nullptr;
    }
}

}  // namespace kestrel::protocol
