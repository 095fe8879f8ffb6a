/*
 * Writes a sample as one CSV row, time to three decimals; header and row must keep the same column
 * order.
 */
#include "monitor/sample.h"

#include <fmt/format.h>

namespace kestrel::monitor {

std::string sampleCsvHeader() { return "time_s,position,load,temperature,voltage,error,detail"; }

std::string sampleAsCsv(const Sample& s) {
    return fmt::format("{:.3f},{},{},{},{},{},{}", s.seconds, s.position, s.load, s.temperature, s.voltage, s.error,
                       s.detail);
}

}  // namespace kestrel::monitor
