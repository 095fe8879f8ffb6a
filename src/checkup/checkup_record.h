#pragma once
// Everything a check-up measured: the settings read at the start, every sample, the
// result of each sweep step and of the hold, and the status bytes before and after.
// Times are seconds since the check-up started.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checkup/checkup_plan.h"

namespace kestrel::checkup {

constexpr int kItemCount = 20;

// The register values of items 1..20: values[item - 1].
using ItemValues = std::array<std::int32_t, kItemCount>;

// The live values, items 16..20.
struct LiveValues {
    int errorByte = 0;    // item 16
    int detailByte = 0;   // item 17
    int voltage = 0;      // item 18, register units
    int temperature = 0;  // item 19, degrees Celsius
    int load = 0;         // item 20, register units

    bool operator==(const LiveValues&) const = default;
};

// The live values within a full read of items 1..20.
LiveValues liveValuesOf(const ItemValues& values);

// One answer from the servo: a position read or a read of the live values (the
// fields the answer did not carry are empty). `target` is the position the servo
// was told to go to at that moment, none before the first move.
struct Sample {
    double time = 0;
    std::optional<int> target;
    std::optional<int> position;
    std::optional<LiveValues> live;

    bool operator==(const Sample&) const = default;
};

struct StepResult {
    int target = 0;
    double sentAt = 0;              // when the move was sent
    bool settled = false;           // reached the band before the time-out
    double settleTime = 0;          // seconds from the move to the first reading in the band
                                    // (to the time-out when not settled)
    std::optional<int> finalPosition;  // the last position read in the step: once settled,
                                       // the first reading equal to the one before it
    std::optional<int> finalError;     // target minus finalPosition
    std::optional<int> maxLoad;        // the highest load read during the step
    std::optional<int> maxTemperature; // the highest temperature read during the step
    bool ended = false;                // ran to its end (at rest in the band, or timed out);
                                       // false for a step cut short by a cancel or a lost link

    bool operator==(const StepResult&) const = default;
};

struct HoldResult {
    bool started = false;              // the sweep ended and the hold began
    bool done = false;                 // the hold ran to its end
    int target = 0;
    double start = 0, end = 0;
    std::optional<int> loadStart, loadEnd;
    std::optional<int> temperatureStart, temperatureEnd;
    std::optional<int> maxPositionError;  // largest |target - reported| while holding

    bool operator==(const HoldResult&) const = default;
};

enum class Outcome {
    Running,    // not finished yet
    Completed,  // every stage ran
    Cancelled,  // the user stopped it; nothing was sent after that
    NoAnswer,   // the servo stopped answering
};
const char* outcomeName(Outcome outcome);  // "running", "completed", "cancelled", "no_answer"
std::optional<Outcome> outcomeFromName(const std::string& name);

struct CheckupRecord {
    int servoId = 0;                              // item 1 as read at the start
    std::chrono::sys_seconds started{};           // wall-clock start, UTC
    CheckupPlan plan;
    Outcome outcome = Outcome::Running;
    std::optional<ItemValues> settings;           // items 1..20 read at the start
    std::optional<int> startPosition;             // where the servo stood before the sweep
    std::vector<Sample> samples;
    std::vector<StepResult> steps;
    HoldResult hold;
    std::optional<LiveValues> before;             // live values at the start
    std::optional<LiveValues> after;              // live values at the end
    int missed = 0;                               // requests that were not answered

    bool operator==(const CheckupRecord&) const = default;
};

}  // namespace kestrel::checkup
