#include "checkup/checkup_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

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

bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

}  // namespace

std::optional<std::string> planProblem(const CheckupPlan& plan) {
    using protocol::kMaxPosition;
    using protocol::kMinPosition;
    if (plan.low < kMinPosition || plan.low > kMaxPosition) {
        return fmt::format("low: {} is outside {}~{}", plan.low, kMinPosition, kMaxPosition);
    }
    if (plan.high < kMinPosition || plan.high > kMaxPosition) {
        return fmt::format("high: {} is outside {}~{}", plan.high, kMinPosition, kMaxPosition);
    }
    if (plan.low >= plan.high) return fmt::format("high: {} is not above low ({})", plan.high, plan.low);
    if (plan.steps < kMinSteps || plan.steps > kMaxSteps) {
        return fmt::format("steps: {} is outside {}~{}", plan.steps, kMinSteps, kMaxSteps);
    }
    if (plan.steps > plan.high - plan.low + 1) {
        return fmt::format("steps: {} steps do not fit between {} and {}", plan.steps, plan.low, plan.high);
    }
    if (plan.settleBand < 0 || plan.settleBand > plan.high - plan.low) {
        return fmt::format("settleBand: {} is outside 0~{}", plan.settleBand, plan.high - plan.low);
    }
    if (!within(plan.settleTimeout, kMinPollInterval, kMaxTimeout)) {
        return fmt::format("settleTimeout: {} s is outside {}~{} s", plan.settleTimeout, kMinPollInterval, kMaxTimeout);
    }
    if (!within(plan.holdSeconds, 0, kMaxHoldSeconds)) {
        return fmt::format("holdSeconds: {} s is outside 0~{} s", plan.holdSeconds, kMaxHoldSeconds);
    }
    if (!within(plan.pollInterval, kMinPollInterval, kMaxInterval)) {
        return fmt::format("pollInterval: {} s is outside {}~{} s", plan.pollInterval, kMinPollInterval, kMaxInterval);
    }
    if (!within(plan.liveInterval, kMinPollInterval, kMaxInterval)) {
        return fmt::format("liveInterval: {} s is outside {}~{} s", plan.liveInterval, kMinPollInterval, kMaxInterval);
    }
    return std::nullopt;
}

std::vector<int> stepTargets(const CheckupPlan& plan) {
    std::vector<int> targets;
    targets.reserve(static_cast<std::size_t>(plan.steps));
    const double span = plan.high - plan.low;
    for (int i = 0; i < plan.steps; ++i) {
        // Rounded, then held to the range, so that no rounding ever leaves it.
        const int target = plan.low + static_cast<int>(std::lround(span * i / (plan.steps - 1)));
        targets.push_back(std::clamp(target, plan.low, plan.high));
    }
    return targets;
}

}  // namespace kestrel::checkup
