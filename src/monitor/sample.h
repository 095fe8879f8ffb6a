#pragma once
// One poll's worth of live values, and their CSV form.

#include <string>

namespace kestrel::monitor {

struct Sample {
    double seconds = 0;  // since the monitor's clock started
    int position = 0;
    int load = 0;
    int temperature = 0;
    int voltage = 0;
    int error = 0;   // the status error byte
    int detail = 0;  // the status detail byte
};

std::string sampleCsvHeader();  // "time_s,position,load,temperature,voltage,error,detail"
std::string sampleAsCsv(const Sample& sample);

}  // namespace kestrel::monitor
