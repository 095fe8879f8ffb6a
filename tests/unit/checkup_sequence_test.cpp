// The check-up sequence against the simulator's servo model on a stepped clock: what
// it sends, when it stops, what it records, and the verdicts it leads to.

#include <gtest/gtest.h>

#include "checkup/verdicts.h"
#include "unit/checkup_test_drive.h"

namespace kestrel::test {
namespace {

using checkup::Action;
using checkup::CheckupPlan;
using checkup::Grade;
using checkup::Outcome;
using checkup::Stage;
using Kind = checkup::Action::Kind;

// Runs the check-up sequence to its end and looks at what is left behind. CheckupDrive asks the
// sequence for its next action, carries it out on a simulated servo, steps the clock and hands the
// answer back, until the sequence says Finished. The tests then compare the moves sent with the
// plan, read the record, and pass it to the judge, which turns it into graded verdicts. The
// CheckupVerdicts tests leave the sequence out and judge records filled in by hand. Several of
// them find a verdict by its index, so they depend on the order in which the judge returns its
// checks.
CheckupPlan shortPlan() {
    CheckupPlan plan;
    plan.low = 250;
    plan.high = 650;
    plan.steps = 3;
    plan.holdSeconds = 1;
    return plan;
}

TEST(CheckupSequence, HealthyRunVisitsEveryStepHoldsAndPassesEveryCheck) {
    CheckupDrive drive(shortPlan());
    drive.run();
    const auto& record = drive.sequence.record();
    EXPECT_EQ(record.outcome, Outcome::Completed);
    // Three steps over 250 to 650 are (650 - 250) / (3 - 1) = 200 apart, and both ends are targets
    // themselves.
    EXPECT_EQ(drive.moves(), (std::vector<int>{250, 450, 650}));
    EXPECT_EQ(record.startPosition, 512);
    ASSERT_EQ(record.steps.size(), 3u);
    for (const auto& step : record.steps) {
        EXPECT_TRUE(step.settled) << step.target;
        EXPECT_EQ(step.finalError, 0) << "ends at rest, not on the way in";
        EXPECT_GT(step.settleTime, 0.1) << "the servo moves at a finite speed";
    }
    EXPECT_TRUE(record.hold.done);
    EXPECT_EQ(record.hold.target, 650);
    // At least, not exactly, one second: each exchange moves the clock on by its own 2 ms, so the
    // hold may end a little after its time.
    EXPECT_GE(record.hold.end - record.hold.start, 1.0);
    ASSERT_TRUE(record.before && record.after);
    EXPECT_EQ(record.servoId, 1);
    EXPECT_DOUBLE_EQ(drive.sequence.progress(), 1.0);
    EXPECT_EQ(drive.sequence.stepText(), "Finished");

    // The thresholds come from the settings this same run read from the servo, so the reading of
    // the settings is tested along with the verdicts.
    for (const auto& verdict : checkup::judge(record, checkup::defaultThresholds(record.settings))) {
        EXPECT_EQ(verdict.grade, Grade::Pass) << checkup::checkId(verdict.check) << ": " << verdict.measured.english;
    }
}

// Cancel at each stage, with the answer to the request under way coming in late:
// nothing more goes out, the late answer is not recorded, and the run says so.
TEST(CheckupSequence, CancelAtEachStageSendsNothingMore) {
    struct Case {
        const char* name;
        // Asked while a request is out and its answer is not yet in, so it sees the stage the
        // sequence is in while it waits. The start position, for one, is still read in the
        // Settings stage.
        std::function<bool(const Action&, const checkup::CheckupSequence&)> at;
    };
    const Case cases[] = {
        {"reading the settings", [](const Action& a, auto&) { return a.kind == Kind::ReadSettings; }},
        {"reading the start position",
         [](const Action& a, auto& s) { return a.kind == Kind::ReadPosition && s.stage() == Stage::Settings; }},
        {"polling the first step",
         [](const Action& a, auto& s) { return a.kind == Kind::ReadPosition && s.stage() == Stage::Sweep; }},
        {"reading live values in the sweep",
         [](const Action& a, auto& s) { return a.kind == Kind::ReadLive && s.stage() == Stage::Sweep; }},
        {"polling the last step on its way",
         [](const Action& a, auto& s) {
             // Index 2 is the last of the three steps, and a position already on record means that
             // at least one poll of it was answered. The index is tested first because back() on
             // an empty list is undefined.
             return a.kind == Kind::ReadPosition && s.stepIndex() == 2 && s.record().steps.back().finalPosition;
         }},
        {"holding", [](const Action& a, auto& s) { return a.kind == Kind::ReadPosition && s.stage() == Stage::Hold; }},
        {"reading the status after", [](const Action&, auto& s) { return s.stage() == Stage::Final; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckupDrive drive(shortPlan());
        // Taken at the moment of the cancel and compared after the run. The drive lists an action
        // before it calls the hook, so the count already includes the request under way.
        std::size_t actionsAtCancel = 0, samplesAtCancel = 0;
        double progressAtCancel = 0;
        bool cancelled = false;
        drive.between = [&](const Action& action) {
            // The hook runs for each read, and a condition may hold for several of them. Only the
            // first match cancels, otherwise a later one would overwrite the counts.
            if (cancelled || !c.at(action, drive.sequence)) return;
            cancelled = true;
            actionsAtCancel = drive.actions.size();
            samplesAtCancel = drive.sequence.record().samples.size();
            progressAtCancel = drive.sequence.progress();
            // The drive goes on after the hook and still delivers the answer to this request,
            // which makes it the late answer that must leave no trace.
            drive.sequence.cancel();
        };
        drive.run();
        // Without this a condition that never came true would leave a normal full run to be
        // compared with counts of zero.
        ASSERT_TRUE(cancelled);
        EXPECT_EQ(drive.actions.size(), actionsAtCancel);
        EXPECT_EQ(drive.sequence.record().samples.size(), samplesAtCancel) << "the late answer is not recorded";
        EXPECT_EQ(drive.sequence.record().outcome, Outcome::Cancelled);
        // A minute later every wait of the short plan is long over, so an old deadline cannot
        // bring the sequence back to life.
        EXPECT_EQ(drive.sequence.next(drive.now + 60).kind, Kind::Finished);
        // Progress stays where the cancel found it and does not jump to 1 as it does for a
        // completed run.
        EXPECT_DOUBLE_EQ(drive.sequence.progress(), progressAtCancel);
        EXPECT_EQ(drive.sequence.stepText(), "Cancelled");
        // What the run was stopped in the middle of is not held against the servo, and
        // what it did not get to is not called a pass either.
        const auto& record = drive.sequence.record();
        const auto verdicts = checkup::judge(record, checkup::defaultThresholds(record.settings));
        for (const auto& verdict : verdicts) {
            EXPECT_NE(verdict.grade, Grade::Fail) << checkup::checkId(verdict.check) << ": " << verdict.measured.english;
            EXPECT_NE(verdict.grade, Grade::Pass) << checkup::checkId(verdict.check) << ": " << verdict.measured.english;
        }
        EXPECT_NE(checkup::overallGrade(verdicts), Grade::Pass);
    }
}

TEST(CheckupSequence, TargetsNeverLeaveThePlansRange) {
    struct Case {
        int low, high, steps;
    };
    // The cases take in the whole range with the most steps a plan may have (64), neighbouring
    // positions with two steps, one step per position (1 to 4 in 4), and spans that do not divide
    // evenly: 10 to 999 in 9 steps is 989 / 8 = 123.625 apart, so targets must be rounded and
    // still end on 999.
    const Case cases[] = {{200, 824, 5}, {0, 1023, 7}, {1, 4, 4}, {1022, 1023, 2}, {0, 1023, 64}, {300, 301, 2}, {10, 999, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " in " << c.steps);
        CheckupPlan plan;
        // Zero is a legal band, as the assertion below confirms; the test of refused plans shows
        // that the first value below it, -1, is not.
        plan.low = c.low, plan.high = c.high, plan.steps = c.steps, plan.settleBand = 0;
        plan.holdSeconds = 0;
        ASSERT_FALSE(checkup::planProblem(plan));
        const auto targets = checkup::stepTargets(plan);
        // Stops the case here on a wrong count, because front() and back() below need a list that
        // is not empty.
        ASSERT_EQ(targets.size(), static_cast<std::size_t>(c.steps));
        EXPECT_EQ(targets.front(), c.low);
        EXPECT_EQ(targets.back(), c.high);
        EXPECT_TRUE(std::is_sorted(targets.begin(), targets.end()));
        CheckupDrive drive(plan);
        drive.run();
        // The drive leaves waits out of its list and moves() picks only the Move actions, so this
        // compares order, count and values at once.
        EXPECT_EQ(drive.moves(), targets) << "the sequence sends the plan's targets and nothing else";
    }
}

TEST(CheckupSequence, PlansOutsideTheRulesAreRefusedNamingTheSetting) {
    struct Case {
        std::function<void(CheckupPlan&)> change;
        // Only the start of the message: the setting's name, and for some cases the offending
        // value too.
        const char* problem;
    };
    const Case cases[] = {
        {[](CheckupPlan& p) { p.low = -1; }, "low: -1 is outside 0~1023"},
        {[](CheckupPlan& p) { p.high = 1024; }, "high: 1024 is outside 0~1023"},
        {[](CheckupPlan& p) { p.low = p.high; }, "high: 824 is not above low (824)"},
        {[](CheckupPlan& p) { p.steps = 1; }, "steps: 1 is outside 2~64"},
        {[](CheckupPlan& p) { p.low = 10, p.high = 12, p.steps = 4; }, "steps: 4 steps do not fit"},
        {[](CheckupPlan& p) { p.settleBand = -1; }, "settleBand:"},
        {[](CheckupPlan& p) { p.settleTimeout = 0; }, "settleTimeout:"},
        {[](CheckupPlan& p) { p.holdSeconds = std::nan(""); }, "holdSeconds:"},
        {[](CheckupPlan& p) { p.pollInterval = 0; }, "pollInterval:"},
        {[](CheckupPlan& p) { p.liveInterval = 1e9; }, "liveInterval:"},
    };
    for (const auto& c : cases) {
        // Starts from the default plan, which is valid, so the one change is what gets it refused.
        // Its high is 824, hence the text "824 is not above low (824)". In the case of 10 to 12
        // there are only three positions for four steps.
        CheckupPlan plan;
        c.change(plan);
        const auto problem = checkup::planProblem(plan);
        ASSERT_TRUE(problem) << c.problem;
        // rfind from position 0 can match only at the very start, so the setting must be named
        // first while the wording after it is free.
        EXPECT_EQ(problem->english.rfind(c.problem, 0), 0u) << problem->english;
        // The constructor keeps the same rules by throwing, so a caller that skips planProblem
        // still gets no sequence for a bad plan.
        EXPECT_THROW(checkup::CheckupSequence(plan, CheckupDrive::kStarted), std::invalid_argument) << c.problem;
    }
}

TEST(CheckupSequence, APositionThatNeverSettlesTimesOutAndTheRunGoesOn) {
    CheckupPlan plan = shortPlan();
    plan.steps = 2;
    plan.settleTimeout = 1.5;
    // The servo model gets no further than 600. With two steps the targets are 250, which it
    // reaches, and 650, which it cannot.
    CheckupDrive drive(plan, sim::ServoFaults{600, false, std::nullopt, false});
    drive.run();
    const auto& record = drive.sequence.record();
    ASSERT_EQ(record.steps.size(), 2u);
    EXPECT_TRUE(record.steps[0].settled);
    const auto& stuck = record.steps[1];
    EXPECT_FALSE(stuck.settled);
    // A step that never settles is recorded with the timeout itself as its time, not with the
    // clock reading of the last poll.
    EXPECT_DOUBLE_EQ(stuck.settleTime, 1.5);
    EXPECT_EQ(stuck.finalPosition, 600);
    EXPECT_EQ(stuck.finalError, 50);
    EXPECT_EQ(record.outcome, Outcome::Completed) << "the hold and the status read still follow";
    EXPECT_TRUE(record.hold.done);
    // The hold keeps the last target of 650 although it was never reached, so its error is the
    // same 650 - 600 = 50.
    EXPECT_EQ(record.hold.maxPositionError, 50);
}

TEST(CheckupSequence, UnansweredRequestsAreCountedAndEndTheRunOnlyInARow) {
    {
        CheckupDrive drive(shortPlan());
        int dropped = 0;
        // The count goes up only for position reads, because the kind is tested first. The first
        // two go unanswered and all later ones are answered, which is too few misses to end the
        // run.
        drive.drop = [&](const Action& a) { return a.kind == Kind::ReadPosition && dropped++ < 2; };
        drive.run();
        EXPECT_EQ(drive.sequence.record().outcome, Outcome::Completed);
        EXPECT_EQ(drive.sequence.record().missed, 2);
    }
    {
        CheckupDrive drive(shortPlan());
        // Moves never reach this hook, so after the settings every request that expects an answer
        // fails. No answer comes between to break the row, and the total therefore equals the
        // limit.
        drive.drop = [&](const Action& a) { return a.kind != Kind::ReadSettings; };
        drive.run();
        EXPECT_EQ(drive.sequence.record().outcome, Outcome::NoAnswer);
        EXPECT_EQ(drive.sequence.record().missed, checkup::CheckupSequence::kMaxMissedInARow);
        // The servo went silent after the first reads: what they showed is no pass.
        const auto verdicts = checkup::judge(drive.sequence.record(), {});
        for (const auto& verdict : verdicts) EXPECT_NE(verdict.grade, Grade::Pass) << checkup::checkId(verdict.check);
        EXPECT_EQ(checkup::overallGrade(verdicts), Grade::Incomplete);
        EXPECT_EQ(drive.sequence.stepText(), "The servo stopped answering");
    }
}

// The checks the simulator has no fault for, on records made by hand; and the
// defaults taken from the servo's own limits.
TEST(CheckupVerdicts, TheOverallGradeIsTheMostTellingOne) {
    const auto overall = [](std::vector<Grade> grades) {
        std::vector<checkup::Verdict> verdicts;
        // Only the grade differs between these verdicts; the check and the empty texts are filler
        // the overall grade must not depend on.
        for (Grade grade : grades) verdicts.push_back({checkup::Check::SettleTime, grade, std::nullopt, {}, {}, {}});
        return checkup::overallGrade(verdicts);
    };
    // Together the rows fix the ranking from strongest to weakest: Fail, Warn, Incomplete, Pass,
    // NotMeasured.
    EXPECT_EQ(overall({Grade::Pass, Grade::NotMeasured}), Grade::Pass);
    EXPECT_EQ(overall({Grade::NotMeasured, Grade::NotMeasured}), Grade::NotMeasured) << "nothing judged is no pass";
    EXPECT_EQ(overall({Grade::Pass, Grade::Incomplete}), Grade::Incomplete);
    EXPECT_EQ(overall({Grade::Incomplete, Grade::Warn}), Grade::Warn);
    EXPECT_EQ(overall({Grade::Warn, Grade::Fail, Grade::Pass}), Grade::Fail);
}

TEST(CheckupVerdicts, LoadAtRestCountsItsReadings) {
    for (const auto& [readings, says] : {std::pair{1, "(1 reading)"}, std::pair{3, "(3 readings)"}}) {
        checkup::CheckupRecord record;
        record.hold.started = true;
        record.hold.start = 10;
        // The readings are stamped 10, 11, 12 and the hold starts at 10, so each one counts as at
        // rest, the one exactly at the start included.
        for (int i = 0; i < readings; ++i) {
            record.samples.push_back({10.0 + i, 500, std::nullopt, checkup::LiveValues{0, 0, 74, 30, 40}});
        }
        const auto verdicts = checkup::judge(record, {});
        EXPECT_EQ(verdicts[2].check, checkup::Check::LoadAtRest);
        EXPECT_NE(verdicts[2].measured.english.find(says), std::string::npos) << verdicts[2].measured.english;
    }
}

TEST(CheckupVerdicts, StatusBitsVoltageAndLoadAgainstTheServosLimits) {
    checkup::ItemValues settings{};
    // Items are numbered from 1 and the array from 0, hence the - 1.
    settings[protocol::item::MaxTemperature - 1] = 70;
    settings[protocol::item::MinVoltage - 1] = 60;
    settings[protocol::item::MaxVoltage - 1] = 84;
    settings[protocol::item::MaxLoad - 1] = 300;
    const auto thresholds = checkup::defaultThresholds(settings);
    EXPECT_DOUBLE_EQ(thresholds.temperatureMax, 70);
    EXPECT_DOUBLE_EQ(thresholds.voltageMin, 60);
    EXPECT_DOUBLE_EQ(thresholds.voltageMax, 84);
    // Both load limits are shares of the servo's own maximum of 300: a quarter, 75, to warn and a
    // half, 150, to fail.
    EXPECT_DOUBLE_EQ(thresholds.loadWarn, 75);
    EXPECT_DOUBLE_EQ(thresholds.loadFail, 150);

    struct Case {
        const char* name;
        // A status bit that appears only during the run fails, while one that was already set
        // before it only warns, so each case gives both values.
        int errorBefore, errorDuring, voltage, load;
        Grade status, voltageGrade, loadGrade;
    };
    const Case cases[] = {
        {"clean", 0, 0, 74, 10, Grade::Pass, Grade::Pass, Grade::Pass},
        {"overload raised", 0, protocol::status::OverLoad, 74, 10, Grade::Fail, Grade::Pass, Grade::Pass},
        {"set before and still set", protocol::status::VoltageOutOfRange, protocol::status::VoltageOutOfRange, 74, 10,
         Grade::Warn, Grade::Pass, Grade::Pass},
        {"the reserved bit means nothing", 0, protocol::status::ErrorReserved, 74, 10, Grade::Pass, Grade::Pass,
         Grade::Pass},
        {"below the minimum", 0, 0, 59, 10, Grade::Pass, Grade::Fail, Grade::Pass},
        {"near the minimum", 0, 0, 61, 10, Grade::Pass, Grade::Warn, Grade::Pass},
        {"near the maximum", 0, 0, 83, 10, Grade::Pass, Grade::Warn, Grade::Pass},
        {"above the maximum", 0, 0, 85, 10, Grade::Pass, Grade::Fail, Grade::Pass},
        // "warn above 75, fail above 150": a limit itself is still the grade below it.
        {"load at the warn limit", 0, 0, 74, 75, Grade::Pass, Grade::Pass, Grade::Pass},
        {"load at the fail limit", 0, 0, 74, 150, Grade::Pass, Grade::Pass, Grade::Warn},
        {"load above the fail limit", 0, 0, 74, 151, Grade::Pass, Grade::Pass, Grade::Fail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkup::CheckupRecord record;
        record.settings = settings;
        record.before = checkup::LiveValues{c.errorBefore, 0, 74, 30, c.load};
        // The state before the run is also the first sample, with a voltage of 74 that passes. A
        // bad voltage is therefore in the second sample alone, and one such reading must be enough
        // to change the grade.
        record.samples.push_back({0, std::nullopt, std::nullopt, record.before});
        record.samples.push_back({1, 500, std::nullopt, checkup::LiveValues{c.errorDuring, 0, c.voltage, 30, c.load}});
        record.hold.started = true;  // held from the start: every reading is at rest
        const auto verdicts = checkup::judge(record, thresholds);
        // Confirms which check sits at this index before its grade is compared, so a change in the
        // judge's order shows up as such.
        EXPECT_EQ(verdicts[4].check, checkup::Check::StatusBits);
        EXPECT_EQ(verdicts[4].grade, c.status) << verdicts[4].measured.english;
        EXPECT_EQ(verdicts[5].grade, c.voltageGrade) << verdicts[5].measured.english;
        EXPECT_EQ(verdicts[2].check, checkup::Check::LoadAtRest);
        EXPECT_EQ(verdicts[2].grade, c.loadGrade) << verdicts[2].measured.english;
        EXPECT_EQ(verdicts[0].grade, Grade::NotMeasured) << "no step ran";
    }
}

}  // namespace
}  // namespace kestrel::test
