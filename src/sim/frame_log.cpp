/*
 * Builds a log line by appending each byte to the tag in hex.
 */
#include "sim/frame_log.h"

#include <fmt/format.h>

namespace kestrel::sim {

std::string frameLogLine(const char* tag, const std::vector<std::uint8_t>& bytes) {
    std::string line = tag;
    for (std::uint8_t byte : bytes) line += fmt::format(" {:02x}", byte);
    return line;
}

}  // namespace kestrel::sim
