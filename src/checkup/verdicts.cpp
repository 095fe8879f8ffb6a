/*
 * Turns the record of a check-up into one graded verdict per check, and those into one overall
 * grade. Each check has its own function, which words its limits, picks its readings out of the
 * record, and returns either a graded figure or a NotMeasured verdict with the reason. judge()
 * runs them in a fixed order and then takes back the passes of a run that ended early;
 * overallGrade() works on the list it returns. Nothing is kept between calls, and the record is
 * only read.
 */
#include "checkup/verdicts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "protocol/mcu_contract.h"
#include "protocol/status_decoding.h"

namespace kestrel::checkup {

namespace {

// Both checkId() and checkTitle() search this table, and give an empty string for a check without
// a row, so a new check needs a row here.
constexpr struct {
    Check check;
    const char* id;
    const char* title;
} kCheckNames[] = {
    {Check::SettleTime, "settle_time", "Settle time"},
    {Check::TrackingError, "tracking_error", "Tracking error"},
    {Check::LoadAtRest, "load_at_rest", "Load at rest"},
    {Check::TemperatureRise, "temperature_rise", "Temperature rise"},
    {Check::StatusBits, "status_bits", "Status bits"},
    {Check::Voltage, "voltage", "Voltage"},
};

// The error bits a check-up judges: the reserved bit means nothing.
constexpr int kJudgedErrorBits = 0xFF & ~protocol::status::ErrorReserved;

using platform::Message;
using platform::message;
using platform::verbatim;

// Three significant digits with no trailing zeros: 2.0 reads "2", 12.345 reads "12.3".
std::string number(double value) { return fmt::format("{:.3g}", value); }
Message figure(double value) { return verbatim(number(value)); }
Message count(std::size_t value) { return verbatim(std::to_string(value)); }
Message whole(int value) { return verbatim(std::to_string(value)); }

// Pass up to `warn`, warn up to `fail`, fail above.
Grade gradeAbove(double value, double warn, double fail) {
    // The fail limit is tested first, since a value above it is above the warn limit as well. Both
    // tests are strict, so a value equal to a limit gets the milder grade: with limits 8 and 20, 8
    // passes, 20 warns and 21 fails.
    if (value > fail) return Grade::Fail;
    if (value > warn) return Grade::Warn;
    return Grade::Pass;
}

Message aboveLimits(double warn, double fail) {
    return message("checkup_limits_above", "warn above %@, fail above %@", {figure(warn), figure(fail)});
}

Message aboveLimitsSeconds(double warn, double fail) {
    return message("checkup_limits_above_seconds", "warn above %@ s, fail above %@ s", {figure(warn), figure(fail)});
}

// The value stays empty and the only note is the reason. judge() leaves this grade alone when a
// run ended early, and overallGrade() ranks it below every other.
Verdict notMeasured(Check check, Message limits, Message why) {
    return Verdict{check, Grade::NotMeasured, std::nullopt, verbatim("-"), std::move(limits), {std::move(why)}};
}

// The pointers lead into record.samples, so they hold only as long as the record lives unchanged.
// Samples without live values are left out, and callers must expect an empty result.
std::vector<const LiveValues*> liveSamples(const CheckupRecord& record, double from = 0) {
    std::vector<const LiveValues*> live;
    for (const auto& sample : record.samples) {
        if (sample.live && sample.time >= from) live.push_back(&*sample.live);
    }
    return live;
}

Verdict settleVerdict(const CheckupRecord& record, const Thresholds& t) {
    const Message limits = aboveLimitsSeconds(t.settleWarn, t.settleFail);
    const StepResult* slowest = nullptr;
    std::vector<Message> notes;
    for (std::size_t i = 0; i < record.steps.size(); ++i) {
        const auto& step = record.steps[i];
        // A step cut short (cancelled, link lost) says nothing about the servo.
        if (!step.ended) continue;
        if (!step.settled) {
            // Not reaching the target at all is what the tracking error shows; this
            // check is about how quickly the servo arrives where it does arrive.
            if (step.finalPosition) {
                notes.push_back(message("checkup_note_step_not_settled", "step %@ (%@) did not settle",
                                        {count(i + 1), whole(step.target)}));
            }
            continue;
        }
        // The strict comparison keeps the earlier of two equally slow steps.
        if (!slowest || step.settleTime > slowest->settleTime) slowest = &step;
    }
    // The notes on unsettled steps are not carried into this verdict, which has the one reason
    // only.
    if (!slowest) return notMeasured(Check::SettleTime, limits, message("checkup_note_no_step_settled", "no step settled"));
    // `slowest` points into record.steps, so the distance from its start is the index. Steps are
    // counted from 1 in the text: the third element has index 2 and reads "step 3".
    const auto index = static_cast<std::size_t>(slowest - record.steps.data());
    return Verdict{Check::SettleTime, gradeAbove(slowest->settleTime, t.settleWarn, t.settleFail), slowest->settleTime,
                   message("checkup_measured_settle", "%@ s (step %@, to %@)",
                           {verbatim(fmt::format("{:.2f}", slowest->settleTime)), count(index + 1), whole(slowest->target)}),
                   limits, notes};
}

Verdict trackingVerdict(const CheckupRecord& record, const Thresholds& t) {
    const Message limits = aboveLimits(t.trackingWarn, t.trackingFail);
    std::optional<int> worst;
    Message where;
    for (std::size_t i = 0; i < record.steps.size(); ++i) {
        const auto& step = record.steps[i];
        // Steps that ended without settling do count here, unlike in settleVerdict().
        // finalPosition is read below without a test of its own, so a step with a finalError must
        // have a finalPosition too.
        if (!step.ended || !step.finalError) continue;
        // Errors are compared by size, so -25 outweighs 20. Among equal errors the first step is
        // the one named.
        if (!worst || std::abs(*step.finalError) > *worst) {
            worst = std::abs(*step.finalError);
            where = message("checkup_measured_tracking_step", "step %@: target %@, reported %@",
                            {count(i + 1), whole(step.target), whole(*step.finalPosition)});
        }
    }
    // The hold's error is compared as it stands, so it must already be a magnitude. It takes over
    // only when larger than the worst step, or when no step gave an error.
    if (const auto& held = record.hold.maxPositionError; held && (!worst || *held > *worst)) {
        worst = *held;
        where = message("checkup_measured_tracking_hold", "while holding %@", {whole(record.hold.target)});
    }
    if (!worst) {
        return notMeasured(Check::TrackingError, limits,
                           message("checkup_note_no_position", "no position was read after a move"));
    }
    return Verdict{Check::TrackingError, gradeAbove(*worst, t.trackingWarn, t.trackingFail), static_cast<double>(*worst),
                   message("checkup_measured_tracking", "%@ (%@)", {whole(*worst), where}), limits, {}};
}

Verdict loadVerdict(const CheckupRecord& record, const Thresholds& t) {
    const Message limits = aboveLimits(t.loadWarn, t.loadFail);
    // At rest: from the start of the hold on, the closing status read included.
    const auto live = record.hold.started ? liveSamples(record, record.hold.start) : std::vector<const LiveValues*>{};
    // Covers a hold that never started as well as one without a single live reading, and keeps the
    // mean below from dividing by zero.
    if (live.empty()) return notMeasured(Check::LoadAtRest, limits, message("checkup_note_no_hold", "the hold did not run"));
    double sum = 0;
    int highest = 0;
    // The mean is graded and the highest reading only shown, so one short peak does not fail the
    // servo. Loads of 80, 90 and 160 give a mean of 110, which warns with limits 100 and 200, next
    // to a highest of 160.
    for (const auto* values : live) {
        sum += values->load;
        highest = std::max(highest, values->load);
    }
    const double mean = sum / static_cast<double>(live.size());
    const Message average = verbatim(fmt::format("{:.0f}", mean));
    const Message measured =
        live.size() == 1
            ? message("checkup_measured_load_one", "mean %@, highest %@ (1 reading)", {average, whole(highest)})
            : message("checkup_measured_load", "mean %@, highest %@ (%@ readings)", {average, whole(highest), count(live.size())});
    return Verdict{Check::LoadAtRest, gradeAbove(mean, t.loadWarn, t.loadFail), mean, measured, limits, {}};
}

Verdict temperatureVerdict(const CheckupRecord& record, const Thresholds& t) {
    const Message limits = message("checkup_limits_temperature", "warn above %@ °C, fail above %@ °C; fail at %@ °C",
                                   {figure(t.temperatureRiseWarn), figure(t.temperatureRiseFail), figure(t.temperatureMax)});
    const auto live = liveSamples(record);
    if (!record.before || live.empty()) {
        return notMeasured(Check::TemperatureRise, limits,
                           message("checkup_note_no_temperature", "no temperature was read"));
    }
    // The search starts from the temperature before the run, so the rise is never negative: a
    // servo going from 40 to 38 °C shows a rise of 0.
    int highest = record.before->temperature;
    for (const auto* values : live) highest = std::max(highest, values->temperature);
    const double rise = highest - record.before->temperature;
    Grade grade = gradeAbove(rise, t.temperatureRiseWarn, t.temperatureRiseFail);
    std::vector<Message> notes;
    // This limit fails when reached, not only when passed, and overrides the grade of the rise.
    // From 78 to 80 °C is a rise of 2, a pass by itself, but with a maximum of 80 the check fails.
    if (highest >= t.temperatureMax) {
        grade = Grade::Fail;
        notes.push_back(message("checkup_note_reached_maximum", "reached %@ °C, the servo's maximum is %@ °C",
                                {whole(highest), figure(t.temperatureMax)}));
    }
    return Verdict{Check::TemperatureRise, grade, rise,
                   message("checkup_measured_temperature", "%@ °C (%@ -> %@ °C)",
                           {figure(rise), whole(record.before->temperature), whole(highest)}),
                   limits, notes};
}

Verdict statusVerdict(const CheckupRecord& record) {
    const Message limits = message("checkup_limits_status", "fail when an error bit is raised during the run");
    const auto live = liveSamples(record);
    if (!record.before || live.empty()) {
        return notMeasured(Check::StatusBits, limits, message("checkup_note_no_status", "no status was read"));
    }
    const int before = record.before->errorByte & kJudgedErrorBits;
    int seen = 0;
    // The bits are gathered over all samples, so one that showed up in a single reading and went
    // away again still counts.
    for (const auto* values : live) seen |= values->errorByte & kJudgedErrorBits;
    // Only bits that were clear before the run count as raised. After masking, before 0x01 and
    // seen 0x05 leave 0x04, a fail; before 0x01 and seen 0x01 leave 0, a warning.
    const int raised = seen & ~before;
    std::vector<Message> notes;
    for (const auto& bit : protocol::statusErrorMessages(raised)) {
        notes.push_back(message("checkup_note_bit_raised", "raised: %@", {bit}));
    }
    for (const auto& bit : protocol::statusErrorMessages(before)) {
        notes.push_back(message("checkup_note_bit_set_before", "set before the run: %@", {bit}));
    }
    // A bit set beforehand warns even if it cleared during the run, since `before` is tested and
    // not `seen`.
    const Grade grade = raised ? Grade::Fail : before ? Grade::Warn : Grade::Pass;
    const auto hex = [](int byte) { return verbatim(fmt::format("0x{:02X}", byte)); };
    return Verdict{Check::StatusBits, grade, static_cast<double>(raised),
                   message("checkup_measured_status", "before %@, seen %@, raised %@", {hex(before), hex(seen), hex(raised)}),
                   limits, notes};
}

Verdict voltageVerdict(const CheckupRecord& record, const Thresholds& t) {
    const Message limits = message("checkup_limits_voltage", "fail outside %@..%@, warn within %@ of a limit",
                                   {figure(t.voltageMin), figure(t.voltageMax), figure(t.voltageMargin)});
    const auto live = liveSamples(record);
    if (live.empty()) return notMeasured(Check::Voltage, limits, message("checkup_note_no_voltage", "no voltage was read"));
    int lowest = live.front()->voltage, highest = lowest;
    for (const auto* values : live) {
        lowest = std::min(lowest, values->voltage);
        highest = std::max(highest, values->voltage);
    }
    Grade grade = Grade::Pass;
    // The limits themselves are still inside, and so is the edge of the margin. With 60..90 and a
    // margin of 2, 59 fails, 60 and 61 warn, 62 to 88 pass, 89 and 90 warn, and 91 fails.
    if (lowest < t.voltageMin || highest > t.voltageMax) {
        grade = Grade::Fail;
    } else if (lowest < t.voltageMin + t.voltageMargin || highest > t.voltageMax - t.voltageMargin) {
        grade = Grade::Warn;
    }
    // The figure judged is the reading nearest a limit.
    const double nearest = (lowest - t.voltageMin) <= (t.voltageMax - highest) ? lowest : highest;
    // Readings of 63..85 against limits 60..90 are 3 and 5 away from them, so the value is 63; on
    // a tie the lowest reading is taken. The text shows the whole range.
    return Verdict{Check::Voltage, grade, nearest, verbatim(fmt::format("{}..{}", lowest, highest)), limits, {}};
}

}  // namespace

const char* gradeName(Grade grade) {
    // There is no default case, so that a compiler can warn when a new grade is not handled here.
    switch (grade) {
        case Grade::Pass: return "pass";
        case Grade::Warn: return "warn";
        case Grade::Fail: return "fail";
        case Grade::Incomplete: return "incomplete";
        case Grade::NotMeasured: break;
    }
    return "not measured";
}

const char* checkId(Check check) {
    for (const auto& entry : kCheckNames) {
        if (entry.check == check) return entry.id;
    }
    return "";
}

const char* checkTitle(Check check) {
    for (const auto& entry : kCheckNames) {
        if (entry.check == check) return entry.title;
    }
    return "";
}

std::vector<Verdict> judge(const CheckupRecord& record, const Thresholds& thresholds) {
    std::vector<Verdict> verdicts = {settleVerdict(record, thresholds), trackingVerdict(record, thresholds),
                                     loadVerdict(record, thresholds), temperatureVerdict(record, thresholds),
                                     statusVerdict(record), voltageVerdict(record, thresholds)};
    // Only passes are changed. A warning or fail seen before the run broke off still stands, and a
    // check without readings stays NotMeasured.
    if (record.outcome == Outcome::Cancelled || record.outcome == Outcome::NoAnswer) {
        for (auto& verdict : verdicts) {
            if (verdict.grade != Grade::Pass) continue;
            verdict.grade = Grade::Incomplete;
            verdict.notes.push_back(
                message("checkup_note_ended_early", "the run ended early: nothing wrong seen so far"));
        }
    }
    return verdicts;
}

Grade overallGrade(const std::vector<Verdict>& verdicts) {
    // From the least to the most telling; a verdict raises the overall grade only.
    constexpr Grade kOrder[] = {Grade::NotMeasured, Grade::Pass, Grade::Incomplete, Grade::Warn, Grade::Fail};
    // The rank comes from the place in kOrder, not from the enum's own values, where Incomplete
    // comes after Fail. Every grade must be listed there: a missing one would get rank 5 and
    // outrank Fail.
    const auto rank = [&](Grade grade) { return std::find(std::begin(kOrder), std::end(kOrder), grade) - kOrder; };
    // An empty list, or one with nothing measured, keeps this value. Pass, Incomplete and Warn
    // together give Warn.
    Grade overall = Grade::NotMeasured;
    for (const auto& verdict : verdicts) {
        if (rank(verdict.grade) > rank(overall)) overall = verdict.grade;
    }
    return overall;
}

}  // namespace kestrel::checkup
