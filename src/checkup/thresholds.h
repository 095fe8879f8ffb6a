#pragma once
// The limits the verdicts are judged against. The defaults come from the servo's own
// settings where it has one (maximum load, voltage limits, maximum temperature);
// every limit can be changed by the user before or after the run.

#include <optional>

#include "checkup/checkup_record.h"

namespace kestrel::checkup {

struct Thresholds {
    double settleWarn = 1.0;            // seconds for the slowest step
    double settleFail = 2.0;
    double trackingWarn = 8;            // position units, the largest error left
    double trackingFail = 20;
    double loadWarn = 100;              // register units, mean load while holding
    double loadFail = 200;
    double temperatureRiseWarn = 6;     // degrees Celsius over the run
    double temperatureRiseFail = 12;
    double temperatureMax = 80;         // degrees Celsius: reaching it fails
    double voltageMin = 60;             // register units: outside min..max fails
    double voltageMax = 90;
    double voltageMargin = 2;           // within this of a limit warns

    bool operator==(const Thresholds&) const = default;
};

// The defaults, with the servo's own limits taken from `settings` when given.
Thresholds defaultThresholds(const std::optional<ItemValues>& settings);

// The first thing wrong with a set of thresholds ("settleFail: below settleWarn"),
// or none.
std::optional<std::string> thresholdsProblem(const Thresholds& thresholds);

}  // namespace kestrel::checkup
