#pragma once
// The simulator's log lines, one per frame: "RX ff 05 91 01 fe", "TX ff 07 91 01 00 01 fe".

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::sim {

// `tag` then each byte as two lowercase hex digits, separated by blanks.
std::string frameLogLine(const char* tag, const std::vector<std::uint8_t>& bytes);

}  // namespace kestrel::sim
