/*
 * Checks a plan before it is run and turns it into the positions of the sweep. planProblem tests
 * one setting after another and returns at the first that fails, so later tests can build on
 * earlier ones: the limits for steps and settleBand use high - low, which is above zero by then.
 * stepTargets relies on those limits without testing them again, so a plan has to pass planProblem
 * first; CheckupSequence calls the two in that order when it is constructed.
 */
#include "checkup/checkup_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "protocol/file_problems.h"
#include "protocol/mcu_contract.h"

namespace kestrel::checkup {

namespace {

constexpr int kMinSteps = 2;
constexpr int kMaxSteps = 64;
constexpr double kMaxHoldSeconds = 600;
constexpr double kMaxTimeout = 60;
// Polls closer than this would only queue up behind each other on a 115200 baud line.
constexpr double kMinPollInterval = 0.005;
constexpr double kMaxInterval = 10;

// Both ends count as inside. NaN and infinities are refused, so every duration that passes is a
// real number that can be added to a clock reading.
bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

}  // namespace

std::optional<platform::Message> planProblem(const CheckupPlan& plan) {
    using platform::message;
    using protocol::kMaxPosition;
    using protocol::kMinPosition;
    namespace problem = protocol::file_problem;
    const auto text = [](auto value) { return fmt::format("{}", value); };
    const auto outside = [&](const char* field, auto value, auto low, auto high) {
        return problem::at(field, problem::outside(text(value), text(low), text(high)));
    };
    const auto secondsOutside = [&](const char* field, double value, double low, double high) {
        return problem::at(field, message("checkup_plan_seconds_outside", "%@ s is outside %@~%@ s",
                                          {platform::verbatim(text(value)), platform::verbatim(text(low)),
                                           platform::verbatim(text(high))}));
    };
    if (plan.low < kMinPosition || plan.low > kMaxPosition) return outside("low", plan.low, kMinPosition, kMaxPosition);
    if (plan.high < kMinPosition || plan.high > kMaxPosition) return outside("high", plan.high, kMinPosition, kMaxPosition);
    if (plan.low >= plan.high) {
        return problem::at("high", message("checkup_plan_not_above_low", "%@ is not above low (%@)",
                                           {platform::verbatim(text(plan.high)), platform::verbatim(text(plan.low))}));
    }
    if (plan.steps < kMinSteps || plan.steps > kMaxSteps) return outside("steps", plan.steps, kMinSteps, kMaxSteps);
    // The range holds high - low + 1 whole positions, and more steps than that would repeat a
    // target. From 200 to 203 at most 4 steps fit.
    if (plan.steps > plan.high - plan.low + 1) {
        return problem::at("steps", message("checkup_plan_steps_do_not_fit", "%@ steps do not fit between %@ and %@",
                                            {platform::verbatim(text(plan.steps)), platform::verbatim(text(plan.low)),
                                             platform::verbatim(text(plan.high))}));
    }
    // A band of 0 accepts only the exact target; at the upper limit, any reading inside the range
    // counts as reached.
    if (plan.settleBand < 0 || plan.settleBand > plan.high - plan.low) {
        return outside("settleBand", plan.settleBand, 0, plan.high - plan.low);
    }
    if (!within(plan.settleTimeout, kMinPollInterval, kMaxTimeout)) {
        return secondsOutside("settleTimeout", plan.settleTimeout, kMinPollInterval, kMaxTimeout);
    }
    if (!within(plan.holdSeconds, 0, kMaxHoldSeconds)) return secondsOutside("holdSeconds", plan.holdSeconds, 0, kMaxHoldSeconds);
    if (!within(plan.pollInterval, kMinPollInterval, kMaxInterval)) {
        return secondsOutside("pollInterval", plan.pollInterval, kMinPollInterval, kMaxInterval);
    }
    if (!within(plan.liveInterval, kMinPollInterval, kMaxInterval)) {
        return secondsOutside("liveInterval", plan.liveInterval, kMinPollInterval, kMaxInterval);
    }
    return std::nullopt;
}

std::vector<int> stepTargets(const CheckupPlan& plan) {
    std::vector<int> targets;
    targets.reserve(static_cast<std::size_t>(plan.steps));
    // There are steps - 1 gaps between the targets, so i = 0 gives low and the last i gives high;
    // a single step would divide by zero. The default plan spans 624 over 4 gaps of 156: 200, 356,
    // 512, 668, 824. Being a double, span keeps the fractions until lround.
    const double span = plan.high - plan.low;
    for (int i = 0; i < plan.steps; ++i) {
        // Rounded, then held to the range, so that no rounding ever leaves it.
        const int target = plan.low + static_cast<int>(std::lround(span * i / (plan.steps - 1)));
        targets.push_back(std::clamp(target, plan.low, plan.high));
    }
    return targets;
}

}  // namespace kestrel::checkup
