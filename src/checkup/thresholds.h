#pragma once
// The limits the verdicts are judged against. The defaults come from the servo's own
// settings where it has one (maximum load, voltage limits, maximum temperature);
// every limit can be changed by the user before or after the run.
//
// Why these defaults: a healthy servo of this class travels about 1000 units a
// second, so a step of a few hundred units settles in well under half a second and
// even a full-travel step in about one; two seconds means it crawls or struggles.
// It comes to rest within a few units of its target, so an error of 20 (about 6
// degrees) left at rest means it cannot get there. Holding still without an outside
// force takes a small part of its rated load. A short run warms it by a degree or
// two; a rise of 12 degrees in a check-up means it heats far too fast.

#include <optional>

#include "checkup/checkup_record.h"
#include "platform/message.h"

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
std::optional<platform::Message> thresholdsProblem(const Thresholds& thresholds);

}  // namespace kestrel::checkup
