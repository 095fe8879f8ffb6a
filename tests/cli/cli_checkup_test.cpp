// kestrel-cli checkup against kestrel-sim: a healthy servo passes every check, and
// each of the simulator's faults fails the check it should and only that one; the
// reports it writes read back; Ctrl+C cancels and leaves the servo where it is.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "checkup/checkup_report.h"
#include "cli/child_process.h"
#include "cli/file_text.h"

namespace kestrel::test {
namespace {

// One short plan for every row: from the start position 512 to 250 (262 units) and
// then to 650 (400 units), held for 1 s. Why each fault trips only its own check
// with the default thresholds:
// - healthy: about 1000 units/s, so 0.3 to 0.4 s a step (settle warns above 1 s,
//   fails above 2 s); it rests exactly on target; it holds at a load near 10 (load
//   warns above a quarter of its maximum load of 400, fails above half); it warms
//   by a degree at most (the rise warns above 6 and fails above 12 degrees).
// - slow: 2.6 s and 4 s, past the 2 s fail line but inside the 5 s time-out, so it
//   still arrives and rests on target: only the settle time fails.
// - stuck=600: the first step (away from 600) settles in time; the second jams at
//   600, 50 short of its target (tracking fails above 20). The motor keeps pushing
//   as hard as when moving, about 65, below the load warning.
// - load=250: above half the maximum load, below the maximum itself, so the servo
//   raises no overload bit; the supply sags to about 68, well inside 60..90.
// - hot: about 4 degrees a second while holding and far more while moving: 20 or so
//   over the run, still far from its 80 degree maximum.
const std::vector<std::string> kShortPlan = {"--range", "250:650", "--steps", "2", "--hold", "1"};

struct Case {
    const char* name;
    std::vector<std::string> simOptions;
    const char* failing;  // the check that fails, or nullptr
};

const Case kCases[] = {
    {"healthy", {}, nullptr},
    {"stuck", {"--fault", "stuck=600"}, "tracking_error"},
    {"slow", {"--fault", "slow"}, "settle_time"},
    {"load", {"--fault", "load=250"}, "load_at_rest"},
    {"hot", {"--fault", "hot"}, "temperature_rise"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CliCheckup : public ::testing::TestWithParam<Case> {};

TEST_P(CliCheckup, EachFaultFailsItsOwnCheckAndOnlyThatOne) {
    const Case& c = GetParam();
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim", c.simOptions);
    ASSERT_TRUE(sim.started());
    std::vector<std::string> args{"--json", "--port", sim.link(), "checkup"};
    args.insert(args.end(), kShortPlan.begin(), kShortPlan.end());
    const std::string jsonPath = folder.path() + "/report.json", htmlPath = folder.path() + "/report.html";
    args.insert(args.end(), {"--json", jsonPath, "--html", htmlPath});
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, c.failing ? 1 : 0) << run.out << run.err;

    const auto result = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(result.is_object()) << run.out;
    EXPECT_EQ(result.value("outcome", ""), "completed");
    std::map<std::string, std::string> grades;
    for (const auto& verdict : result.at("verdicts")) grades[verdict.at("check")] = verdict.at("grade");
    ASSERT_EQ(grades.size(), 6u) << run.out;
    for (const auto& [check, grade] : grades) {
        EXPECT_EQ(grade, c.failing && check == c.failing ? "fail" : "pass") << check << "\n" << run.out;
    }

    // The JSON report holds the same verdicts; the page stands by itself.
    const auto report = checkup::readReportJson(fileText(jsonPath));
    ASSERT_FALSE(report.error) << report.error->english;
    for (const auto& verdict : report.report->verdicts) {
        EXPECT_EQ(checkup::gradeName(verdict.grade), grades[checkup::checkId(verdict.check)]);
    }
    EXPECT_EQ(report.report->record.steps.size(), 2u);
    const std::string html = fileText(htmlPath);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<svg"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AgainstSimulator, CliCheckup, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliCheckupText, VerdictTableAndReportNamedAfterTheServo) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    std::vector<std::string> args{"--port", sim.link(), "checkup", "--html", folder.path()};
    args.insert(args.end(), kShortPlan.begin(), kShortPlan.end());
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(^check +result +measured +limits\nsettle_time +pass +)")))
        << run.out;
    EXPECT_NE(run.out.find("overall: pass (completed)\n"), std::string::npos) << run.out;
    std::smatch name;
    ASSERT_TRUE(std::regex_search(run.out, name, std::regex(R"(report: (.*/checkup-servo1-\d{8}-\d{6}\.html)\n)")))
        << run.out;
    EXPECT_EQ(fileText(name[1]).rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(run.err.find("Step 2 of 2: moving to 650"), std::string::npos) << "progress on stderr";
}

TEST(CliCheckupCancel, CtrlCStopsSendingAndLeavesTheServoWhereItIs) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    const std::string report = folder.path() + "/cancelled.json";
    const CliRun run = runShell(std::string(KESTREL_CLI_PATH) + " --port '" + sim.link() +
                                "' checkup --range 250:650 --steps 2 --hold 30 --json '" + report +
                                "' & pid=$!; sleep 1.5; kill -INT $pid; wait $pid; echo \"exit $?\"");
    EXPECT_NE(run.out.find("exit 6\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("cancelled"), std::string::npos) << run.err;
    // Cut short, the run passes nothing: neither the table nor the saved report says so.
    const std::regex pass(R"(\bpass\b)");
    EXPECT_FALSE(std::regex_search(run.out, pass)) << run.out;
    EXPECT_NE(run.out.find("overall: incomplete (cancelled)"), std::string::npos) << run.out;
    EXPECT_FALSE(std::regex_search(fileText(report), pass)) << fileText(report);
    const auto read = checkup::readReportJson(fileText(report));
    ASSERT_FALSE(read.error) << read.error->english;
    EXPECT_EQ(read.report->record.outcome, checkup::Outcome::Cancelled);
    EXPECT_FALSE(read.report->record.hold.done);

    // No release and no move back: the servo ends at the last target it was sent.
    const std::string log = sim.log();
    EXPECT_EQ(log.find("RX ff 04 93"), std::string::npos) << "no torque release";
    std::smatch move;
    std::string lastTarget;
    for (auto it = log.cbegin(); std::regex_search(it, log.cend(), move, std::regex("RX ff 06 96 ([0-9a-f]{2}) ([0-9a-f]{2}) fe"));
         it = move.suffix().first) {
        lastTarget = std::to_string(std::stoi(move[1], nullptr, 16) * 256 + std::stoi(move[2], nullptr, 16));
    }
    ASSERT_FALSE(lastTarget.empty()) << log;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // any travel under way ends
    EXPECT_EQ(runCli({"--port", sim.link(), "position"}).out, lastTarget + "\n");
}

TEST(CliCheckupUnplugged, WhatWasMeasuredIsStillSaved) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim", {"--unplug-after", "1.2"});
    ASSERT_TRUE(sim.started());
    const std::string report = folder.path() + "/unplugged.json";
    const CliRun run = runCli({"--port", sim.link(), "checkup", "--range", "250:650", "--steps", "2", "--hold", "10",
                               "--json", report});
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.err.find("went away"), std::string::npos) << run.err;
    const auto read = checkup::readReportJson(fileText(report));
    ASSERT_FALSE(read.error) << read.error->english;
    EXPECT_EQ(read.report->record.outcome, checkup::Outcome::NoAnswer);
    EXPECT_EQ(read.report->record.steps.size(), 2u) << "the sweep was over when the port went";
}

}  // namespace
}  // namespace kestrel::test
