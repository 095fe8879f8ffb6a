/*
 * Works out the limits a check-up is judged against, and tests a set of them for sense. One
 * function starts from the built-in defaults and replaces the load, temperature and voltage limits
 * with figures from the servo's settings where those are usable. The other looks at each number
 * alone, then at the pairs that must be in order, and returns the first problem it meets. Neither
 * keeps state between calls.
 */
#include "checkup/thresholds.h"

#include <cmath>
#include <string>

#include "protocol/file_problems.h"
#include "protocol/mcu_contract.h"

namespace kestrel::checkup {

namespace item = protocol::item;

namespace {

// A servo holding a position without an outside force needs only a small part of its
// rated load: a quarter of its maximum load at rest is unusual, half is a fault (a
// jammed gear train or a linkage forcing it).
constexpr double kLoadWarnShare = 0.25;
constexpr double kLoadFailShare = 0.5;

// Items are numbered from 1 and the array from 0, so item 1 is values[0]. `number` must lie
// between 1 and the number of items.
std::int32_t valueOf(const ItemValues& values, int number) { return values[static_cast<std::size_t>(number - 1)]; }

}  // namespace

Thresholds defaultThresholds(const std::optional<ItemValues>& settings) {
    Thresholds thresholds;
    if (!settings) return thresholds;
    const ItemValues& values = *settings;
    // With a maximum of 0 both limits would be 0 and the smallest load would fail, so the defaults
    // stay. A maximum of 1000 gives warn 250, fail 500.
    if (const int maxLoad = valueOf(values, item::MaxLoad); maxLoad > 0) {
        thresholds.loadWarn = maxLoad * kLoadWarnShare;
        thresholds.loadFail = maxLoad * kLoadFailShare;
    }
    if (const int maxTemperature = valueOf(values, item::MaxTemperature); maxTemperature > 0) {
        thresholds.temperatureMax = maxTemperature;
    }
    // The two voltage limits are taken over together or not at all, so one from the servo is never
    // paired with a default.
    const int minVoltage = valueOf(values, item::MinVoltage);
    const int maxVoltage = valueOf(values, item::MaxVoltage);
    // Limits that leave no room at all are not the servo's own: the defaults stay.
    if (minVoltage < maxVoltage) {
        thresholds.voltageMin = minVoltage;
        thresholds.voltageMax = maxVoltage;
    }
    return thresholds;
}

std::optional<platform::Message> thresholdsProblem(const Thresholds& t) {
    namespace problem = protocol::file_problem;
    const struct {
        const char* name;
        double value;
    } all[] = {{"settleWarn", t.settleWarn},
               {"settleFail", t.settleFail},
               {"trackingWarn", t.trackingWarn},
               {"trackingFail", t.trackingFail},
               {"loadWarn", t.loadWarn},
               {"loadFail", t.loadFail},
               {"temperatureRiseWarn", t.temperatureRiseWarn},
               {"temperatureRiseFail", t.temperatureRiseFail},
               {"temperatureMax", t.temperatureMax},
               {"voltageMin", t.voltageMin},
               {"voltageMax", t.voltageMax},
               {"voltageMargin", t.voltageMargin}};
    for (const auto& entry : all) {
        // NaN compares false with everything, so `< 0` alone would let it through; isfinite stops
        // it, and infinity too.
        if (!std::isfinite(entry.value) || entry.value < 0) {
            return problem::at(entry.name, platform::message("checkup_threshold_negative", "expected a number of at least 0"));
        }
    }
    const struct {
        const char* name;
        const char* below;
        double warn, fail;
    } pairs[] = {{"settleFail", "settleWarn", t.settleWarn, t.settleFail},
                 {"trackingFail", "trackingWarn", t.trackingWarn, t.trackingFail},
                 {"loadFail", "loadWarn", t.loadWarn, t.loadFail},
                 {"temperatureRiseFail", "temperatureRiseWarn", t.temperatureRiseWarn, t.temperatureRiseFail},
                 {"voltageMax", "voltageMin", t.voltageMin, t.voltageMax}};
    for (const auto& pair : pairs) {
        // Equal limits are allowed: with warn and fail both 8, a value goes straight from pass to
        // fail. In the voltage row the two numbers are minimum and maximum.
        if (pair.fail < pair.warn) {
            return problem::at(pair.name, platform::message("checkup_threshold_below", "below %@",
                                                            {platform::verbatim(pair.below)}));
        }
    }
    return std::nullopt;
}

}  // namespace kestrel::checkup
