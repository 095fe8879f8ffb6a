#pragma once
// One poll's worth of a servo's live values, and their CSV form: the live monitor
// exports these rows and kestrel-cli monitor prints them, so a script reads either
// the same way.

#include <string>

namespace kestrel::protocol {

struct LiveSample {
    double seconds = 0;  // since the monitor's clock started
    int position = 0;
    int load = 0;
    int temperature = 0;
    int voltage = 0;
    int error = 0;   // the status error byte
    int detail = 0;  // the status detail byte
};

std::string liveSampleCsvHeader();  // "time_s,position,load,temperature,voltage,error,detail"
std::string liveSampleAsCsv(const LiveSample& sample);

}  // namespace kestrel::protocol
