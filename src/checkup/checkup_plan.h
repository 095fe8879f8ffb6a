#pragma once
// What a check-up does: the range the sweep may use, how many step positions it
// visits, when a position counts as reached, how long it holds the last one and how
// often it polls. The range is the user's promise of where the servo may go (one
// mounted in a robot must not be driven into its end stops), so every target the
// plan yields lies inside it.

#include <optional>
#include <string>
#include <vector>

#include "platform/message.h"

namespace kestrel::checkup {

struct CheckupPlan {
    int low = 200;                 // lowest position the sweep may send, 0..1023
    int high = 824;                // highest, above `low`
    int steps = 5;                 // step positions from low to high, both ends included (2..64)
    int settleBand = 8;            // |target - reported| at or below this counts as reached
    double settleTimeout = 5.0;    // seconds a step may take before it counts as not reached
    double holdSeconds = 5.0;      // how long the last position is held (0..600)
    double pollInterval = 0.05;    // seconds between position polls
    double liveInterval = 0.5;     // seconds between reads of the live values (items 16..20)

    bool operator==(const CheckupPlan&) const = default;
};

// The first thing wrong with a plan, naming the setting ("low: ...", "steps: ..."),
// or none when it can be run.
std::optional<platform::Message> planProblem(const CheckupPlan& plan);

// The step positions in the order they are visited: `steps` positions spread evenly
// from low to high. Only for a plan without a problem.
std::vector<int> stepTargets(const CheckupPlan& plan);

}  // namespace kestrel::checkup
