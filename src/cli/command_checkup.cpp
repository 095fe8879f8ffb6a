// checkup [--range A:B] [--steps N] [--band N] [--settle-timeout S] [--hold S]
//         [--json FILE] [--html FILE]: the servo check-up, driven with the
// synchronous client, its verdicts as a table and its reports as files.

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "checkup/checkup_report.h"
#include "checkup/checkup_sequence.h"
#include "cli/atomic_write.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "protocol/mcu_contract.h"

namespace kestrel::cli {

namespace item = protocol::item;
using checkup::Action;
using Clock = std::chrono::steady_clock;

namespace {

// Sleeps are cut into slices this long so that an interrupt is seen soon.
constexpr auto kSleepSlice = std::chrono::milliseconds(20);

// Steady-clock time as plain seconds, so a change of the system time cannot shift a wait. The
// sequence gets its times from here too, which lets a Wait action's `until` be compared directly
// in sleepUntil().
double seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Returns either when the time is reached or early on an interrupt, without telling which. The
// caller's loop in runSequence() checks interrupted() again and cancels there.
void sleepUntil(double when) {
    while (!interrupted()) {
        const double left = when - seconds();
        if (left <= 0) return;
        // The shorter of the slice and the remainder is slept: with 50 ms left the sleeps are
        // about 20, 20 and 10 ms, so the last one does not run a full slice past the end.
        std::this_thread::sleep_for(std::min<Clock::duration>(
            kSleepSlice, std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(left))));
    }
}

// Options that were not given keep the defaults of CheckupPlan. The plan is judged only once all
// options are in, because a given value has to fit the defaults it is combined with. A refused
// plan ends the command as a usage error before the servo is opened.
checkup::CheckupPlan planOf(const Invocation& inv) {
    checkup::CheckupPlan plan;
    if (inv.range) std::tie(plan.low, plan.high) = *inv.range;
    if (inv.steps) plan.steps = *inv.steps;
    if (inv.band) plan.settleBand = *inv.band;
    if (inv.settleTimeout) plan.settleTimeout = *inv.settleTimeout;
    if (inv.hold) plan.holdSeconds = *inv.hold;
    if (auto problem = checkup::planProblem(plan)) fail(ExitStatus::Usage, "checkup: " + problem->shown);
    return plan;
}

// Where a report goes: the path as given, or inside it under the report's own name
// when it is a folder. A folder that is not there fails before the servo moves.
std::string reportPath(const std::string& given, const checkup::CheckupRecord* record, std::string_view extension) {
    namespace fs = std::filesystem;
    // With the error code, is_directory() gives false instead of throwing when the path does not
    // exist or cannot be looked at. Such a path is then taken as a file name.
    std::error_code error;
    if (fs::is_directory(given, error)) {
        // Without a record there is no servo ID or start time to build a name from. That is the
        // early call in runCheckup(), which only wants the check and drops the returned path.
        if (!record) return given;
        return (fs::path(given) / checkup::reportFileName(record->servoId, record->started, extension)).string();
    }
    // The file itself need not exist yet, only the folder that is to hold it.
    requireFolderOf(given);
    return given;
}

// Items are numbered from 1 and the array from 0, so item 5 lands at index 4. A read that throws
// abandons the whole set: the sequence gets all the settings or a miss, never a half-filled array.
checkup::ItemValues readAllItems(ServoClient& servo) {
    checkup::ItemValues values{};
    for (int n = item::FirstSetting; n <= item::Last; ++n) values[static_cast<std::size_t>(n - 1)] = servo.readItem(n);
    return values;
}

// Five separate requests, one after the other, so the values are close in time but not from one
// instant. If any of them fails, the ones already read are dropped and the action counts as one
// miss.
checkup::LiveValues readLive(ServoClient& servo) {
    checkup::LiveValues live;
    live.errorByte = servo.readItem(item::StatusError);
    live.detailByte = servo.readItem(item::StatusDetail);
    live.voltage = servo.readItem(item::PresentVoltage);
    live.temperature = servo.readItem(item::PresentTemperature);
    live.load = servo.readItem(item::PresentLoad);
    return live;
}

// Carries out one action; a request the servo does not answer (or answers with an
// error) counts as missed, a port that goes away ends the run.
void perform(const Action& action, ServoClient& servo, checkup::CheckupSequence& sequence) {
    try {
        switch (action.kind) {
            case Action::Kind::ReadSettings: sequence.settingsRead(readAllItems(servo), seconds()); break;
            case Action::Kind::ReadLive: sequence.liveRead(readLive(servo), seconds()); break;
            case Action::Kind::ReadPosition: sequence.positionRead(servo.readPosition(), seconds()); break;
            // A move or a wait that goes well reports nothing back. The sequence gets the current
            // time at its next next() call and decides from there.
            case Action::Kind::Move: servo.move(action.position); break;
            case Action::Kind::Wait: sleepUntil(action.until); break;
            case Action::Kind::Finished: break;
        }
    } catch (const CommandFailure& failure) {
        // Only these two statuses leave the run going: the port still works, so the sequence may
        // go on after being told of the miss. Every other status is treated as a lost link.
        if (failure.status() == ExitStatus::Timeout || failure.status() == ExitStatus::ServoError) {
            std::fprintf(stderr, "kestrel-cli: checkup: %s\n", failure.what());
            sequence.missed(seconds());
            return;
        }
        // The sequence must hear of the lost link before the exception leaves, because
        // runSequence() stops asking for actions after it and the report is made from the record
        // as it stands then.
        sequence.linkLost();
        throw;
    }
}

// Runs the sequence to its end; a port failure ends it early and is handed back, so
// that what was measured up to then is still shown and saved.
std::optional<CommandFailure> runSequence(ServoClient& servo, checkup::CheckupSequence& sequence) {
    // The last step text printed. A step takes many actions, and comparing against this gives one
    // progress line per change of text instead of one per action.
    std::string shown;
    for (;;) {
        // Checked before next(), so that the action handed out already takes the cancel into
        // account. The loop is still left through Finished, which lets the sequence close its own
        // record.
        if (interrupted()) sequence.cancel();
        const Action action = sequence.next(seconds());
        if (action.kind == Action::Kind::Finished) return std::nullopt;
        if (const std::string text = sequence.stepText(); text != shown) {
            shown = text;
            // Progress goes to stderr: stdout carries the result.
            std::fprintf(stderr, "[%3d%%] %s\n", static_cast<int>(sequence.progress() * 100), text.c_str());
        }
        // Only failures that perform() threw on arrive here; misses were dealt with inside it.
        // Returning the failure instead of letting it pass lets runCheckup() print and save first
        // and throw it afterwards.
        try {
            perform(action, servo, sequence);
        } catch (const CommandFailure& failure) {
            return failure;
        }
    }
}

// Header and rows share the same column widths and must be changed together. A width only pads: a
// longer text is not cut but pushes the rest of its line to the right.
void printTable(const Session& session, const checkup::CheckupReport& report) {
    const auto& out = session.output();
    out.line(fmt::format("{:<18}{:<14}{:<44}{}", "check", "result", "measured", "limits"));
    for (const auto& verdict : report.verdicts) {
        out.line(fmt::format("{:<18}{:<14}{:<44}{}", checkup::checkId(verdict.check), checkup::gradeName(verdict.grade),
                             verdict.measured.english, verdict.limits.english));
        // The 32 blanks are the first two columns together, 18 + 14, which puts each note under
        // the measured text of its verdict.
        for (const auto& note : verdict.notes) out.line(fmt::format("{:<32}{}", "", note.english));
    }
    out.line(fmt::format("overall: {} ({})", checkup::gradeName(checkup::overallGrade(report.verdicts)),
                         checkup::outcomeName(report.record.outcome)));
}

// The same verdicts as the table, for --json output and for failure details. A verdict without a
// number keeps its "value" key and carries null, so each entry has the same keys.
nlohmann::ordered_json resultJson(const checkup::CheckupReport& report, const std::vector<std::string>& files) {
    nlohmann::ordered_json verdicts = nlohmann::ordered_json::array();
    for (const auto& verdict : report.verdicts) {
        verdicts.push_back({{"check", checkup::checkId(verdict.check)},
                            {"grade", checkup::gradeName(verdict.grade)},
                            {"value", verdict.value ? nlohmann::ordered_json(*verdict.value) : nullptr},
                            {"measured", verdict.measured.english},
                            {"limits", verdict.limits.english},
                            {"notes", platform::inEnglish(verdict.notes)}});
    }
    return {{"servoId", report.record.servoId},
            {"outcome", checkup::outcomeName(report.record.outcome)},
            {"grade", checkup::gradeName(checkup::overallGrade(report.verdicts))},
            {"verdicts", verdicts},
            {"files", files}};
}

}  // namespace

void runCheckup(Session& session) {
    rejectForeignOptions(session, false, false, false);
    expectArguments(session, 0, "");
    const auto& inv = session.invocation();
    const checkup::CheckupPlan plan = planOf(inv);
    // These two calls are made only for their check, and their results are dropped. A missing
    // folder is thus found now and not after a whole run; the real names are worked out further
    // down, once the record exists.
    if (inv.jsonReport) reportPath(*inv.jsonReport, nullptr, "json");
    if (inv.htmlReport) reportPath(*inv.htmlReport, nullptr, "html");

    // Set up before the servo is opened and the run begins, so that Ctrl-C ends in a cancelled
    // report and not in a killed process.
    watchForInterrupt();
    auto& servo = session.oneServo();
    // The start time is wall-clock time cut to whole seconds, for the record and the report's file
    // name. The timing of the steps uses the steady clock instead.
    checkup::CheckupSequence sequence(plan, std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    const auto portFailure = runSequence(servo, sequence);

    const auto& record = sequence.record();
    // The limits depend on the settings read from this servo, so they can be worked out only after
    // the run.
    const auto report = checkup::makeReport(record, checkup::defaultThresholds(record.settings));
    printTable(session, report);
    std::vector<std::string> files;
    if (inv.jsonReport) {
        files.push_back(reportPath(*inv.jsonReport, &record, "json"));
        // files.back() is the path just added, so the name written to is the name listed in the
        // result.
        writeFileAtomically(files.back(), checkup::reportJson(report));
    }
    if (inv.htmlReport) {
        files.push_back(reportPath(*inv.htmlReport, &record, "html"));
        writeFileAtomically(files.back(), checkup::reportHtml(report));
    }
    for (const auto& file : files) session.output().line("report: " + file);
    // Thrown only now, after the table and the files, so a port that went away does not cost the
    // measurements. The JSON result below is not reached in that case.
    if (portFailure) throw *portFailure;

    const auto result = resultJson(report, files);
    const auto outcome = record.outcome;
    // The outcome is looked at before the grade: a cancelled run that also had a failed check ends
    // as Cancelled, not as ServoError. The partial verdicts and the file list still go out with
    // the failure.
    if (outcome == checkup::Outcome::Cancelled || outcome == checkup::Outcome::NoAnswer) {
        const auto status = outcome == checkup::Outcome::Cancelled ? ExitStatus::Cancelled : ExitStatus::Timeout;
        const std::string why = outcome == checkup::Outcome::Cancelled ? "checkup: cancelled before the end"
                                                                       : "checkup: the servo stopped answering";
        session.output().failure("checkup", static_cast<int>(status), why, result);
        throw CommandFailure::reported(status, why);
    }
    // Only an overall Fail turns a completed run into an error status. Any other overall grade
    // goes on to the normal result, so a caller who cares must read "grade".
    if (checkup::overallGrade(report.verdicts) == checkup::Grade::Fail) {
        session.output().failure("checkup", static_cast<int>(ExitStatus::ServoError), "checkup: a check failed", result);
        throw CommandFailure::reported(ExitStatus::ServoError, "a check failed");
    }
    session.output().result("checkup", result);
}

}  // namespace kestrel::cli
