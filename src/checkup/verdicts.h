#pragma once
// Pass, warn or fail for each check of a check-up, each with the figure measured and
// the limits it was held to, so that a report shows why.

#include <optional>
#include <string>
#include <vector>

#include "checkup/checkup_record.h"
#include "checkup/thresholds.h"
#include "platform/message.h"

namespace kestrel::checkup {

// Incomplete: a run that ended early (cancelled, or the servo stopped answering)
// measured this much and saw nothing wrong; the part that did not run might have.
enum class Grade { Pass, Warn, Fail, NotMeasured, Incomplete };
const char* gradeName(Grade grade);  // "pass", "warn", "fail", "not measured", "incomplete"

enum class Check { SettleTime, TrackingError, LoadAtRest, TemperatureRise, StatusBits, Voltage };
constexpr Check kAllChecks[] = {Check::SettleTime,      Check::TrackingError, Check::LoadAtRest,
                                Check::TemperatureRise, Check::StatusBits,    Check::Voltage};
const char* checkId(Check check);     // "settle_time", "tracking_error", ...
const char* checkTitle(Check check);  // "Settle time", "Tracking error", ...

// The words of a verdict come in the chosen language for the window and in English
// for the reports and the JSON, which read the same in every language.
struct Verdict {
    Check check = Check::SettleTime;
    Grade grade = Grade::NotMeasured;
    std::optional<double> value;           // the figure judged (none when nothing was measured)
    platform::Message measured;            // the figure in words: "0.42 s (step 2)", "65..75"
    platform::Message limits;              // the thresholds in words: "warn above 1 s, fail above 2 s"
    std::vector<platform::Message> notes;  // e.g. the status bits raised, decoded
};

// One verdict per check, in kAllChecks order. A run that ended early passes nothing:
// a check it saw no fault in is Incomplete.
std::vector<Verdict> judge(const CheckupRecord& record, const Thresholds& thresholds);

// The worst grade among the verdicts: fail, warn, incomplete, pass in that order;
// NotMeasured counts as nothing, and is the overall grade when nothing was judged.
Grade overallGrade(const std::vector<Verdict>& verdicts);

}  // namespace kestrel::checkup
