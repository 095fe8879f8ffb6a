/*
 * Formats a live sample as one CSV row and supplies the matching header; neither ends its line.
 */
#include "protocol/live_sample.h"

#include <fmt/format.h>

namespace kestrel::protocol {

std::string liveSampleCsvHeader() { return "time_s,position,load,temperature,voltage,error,detail"; }

std::string liveSampleAsCsv(const LiveSample& s) {
    // The order must match the header. Seconds keep three decimals, so 1.5 prints as 1.500.
    return fmt::format("{:.3f},{},{},{},{},{},{}", s.seconds, s.position, s.load, s.temperature, s.voltage, s.error,
                       s.detail);
}

}  // namespace kestrel::protocol
