// kestrel-cli doctor against kestrel-sim: every check passes on the simulated board,
// each way the board can fail gives its failure and exit status, and the reply time
// on a paced line is the line's own.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

#include "cli/child_process.h"
#include "platform/serial/serial_device.h"

namespace kestrel::test {
namespace {

struct Case {
    const char* name;
    std::vector<std::string> simOptions;
    int status;
    const char* board;      // a regular expression for the board's line
    const char* replyTime;  // and for the reply time's
};

const Case kCases[] = {
    {"one_servo", {}, 0, "^pass  Board and servo  The controller answered \\d+ ms after the port opened: one servo\\.$",
     "^pass  Reply time +The fastest of 3 reads took [0-9.]+ ms: [0-9.]+ × the 4\\.95 ms"},
    {"no_servo", {"--servos", "0"}, 4, "^FAIL  Board and servo  .*: No servo answered\\.",
     "^warn  Reply time +Not measured"},
    {"two_servos", {"--servos", "2"}, 4, "^FAIL  Board and servo  .*: More than one servo answered\\.",
     "^warn  Reply time +Not measured"},
    {"not_connected", {"--not-connected"}, 4, "^FAIL  Board and servo  The controller answered that no servo is connected",
     "^warn  Reply time"},
    {"error_reply", {"--error", "1"}, 1, "^pass  Board and servo",
     "^FAIL  Reply time +The controller answered with an error: Packet Timerout\\.$"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The line of `out` that holds `pattern`; empty when none does, so that what is
// looked for in it is never found elsewhere in the output.
std::string lineMatching(const std::string& out, const char* pattern) {
    std::smatch found;
    return std::regex_search(out, found, std::regex(pattern, std::regex::multiline)) ? found.str() : std::string();
}

class CliDoctor : public ::testing::TestWithParam<Case> {};

TEST_P(CliDoctor, TheBoardAndTheServoOnTheSimulator) {
    const Case& c = GetParam();
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim", c.simOptions);
    ASSERT_TRUE(sim.started());
    const CliRun run = runCli({"--port-dir", folder.path(), "--settle", "1000", "doctor"});
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(c.board, std::regex::multiline))) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(c.replyTime, std::regex::multiline))) << run.out;
    // Everything before the board passes on the simulator, whatever the machine.
    for (const char* check : {"Adapters", "Access", "udev rule", "ModemManager", "brltty", "Other programs", "Latency"}) {
        EXPECT_NE(run.out.find(std::string("pass  ") + check), std::string::npos) << check << "\n" << run.out;
    }
    EXPECT_TRUE(std::regex_search(run.out, std::regex("^Kestrel connection doctor: usb-sim \\(/dev/pts/\\d+\\)\n")))
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(AgainstSimulator, CliDoctor, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliDoctorLine, ASilentLineIsATimeOut) {
    SilentPty silent;
    const CliRun run = runCli({"--port", silent.slavePath(), "--settle", "300", "--timeout", "200", "doctor"});
    EXPECT_EQ(run.status, 5) << run.out << run.err;
    EXPECT_NE(lineMatching(run.out, "^FAIL  Board and servo .*$").find("did not answer within 0.5 s"), std::string::npos)
        << run.out;
}

TEST(CliDoctorLine, OnAWireTimedLineAReadTakesTheLinesOwnTime) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim", {"--wire-time"});
    ASSERT_TRUE(sim.started());
    const CliRun run = runCli({"--port", sim.link(), "--json", "doctor"});
    const auto report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["command"], "doctor");
    ASSERT_EQ(report["checks"].size(), 9u);
    const auto& reply = report["checks"][8];
    EXPECT_EQ(reply["check"], "reply_time");
    // The bytes cannot cross the line faster than the line carries them; the rest is
    // the pseudo-terminal's and the simulator's own time, which a loaded machine can
    // stretch past the slow mark: the verdict and the exit status follow the figure.
    const double ratio = reply["measured"];
    EXPECT_GE(ratio, 0.95) << reply;
    const bool quick = ratio <= 2.0;
    EXPECT_EQ(reply["mark"], quick ? "pass" : "warning") << reply;
    EXPECT_EQ(report["ok"], quick) << run.out;
    EXPECT_EQ(run.status, quick ? 0 : 1) << run.out << run.err;
}

TEST(CliDoctorLine, APortInUseNamesItsHolderAndFailsBeforeTheBoard) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    auto held = platform::serial::openSerialDevice(sim.link(), 115200);
    ASSERT_TRUE(std::holds_alternative<platform::serial::DeviceHandle>(held));
    const CliRun run = runCli({"--port", sim.link(), "doctor"});
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    const std::string holders = lineMatching(run.out, "^FAIL  Other programs .*$");
    EXPECT_NE(holders.find("(pid " + std::to_string(::getpid()) + ") has /dev/pts/"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fix: Close "), std::string::npos) << run.out;
    EXPECT_NE(lineMatching(run.out, "^FAIL  Board and servo .*$").find("could not be opened: busy"), std::string::npos)
        << run.out;
}

// Every failure says what to do about it: a port that is no serial port at all (a
// file chosen by mistake) too.
TEST(CliDoctorLine, APortThatIsNoSerialPortFailsWithWhatToChooseInstead) {
    TempFolder folder;
    const std::string notAPort = folder.path() + "/notes.txt";
    std::ofstream(notAPort) << "not a serial port\n";
    const CliRun run = runCli({"--port", notAPort, "doctor"});
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(lineMatching(run.out, "^FAIL  Board and servo .*$").find("is not a serial port"), std::string::npos)
        << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("FAIL  Board and servo [^\n]*\n +fix: [^\n]*/dev/serial/by-id")))
        << run.out;
}

TEST(CliDoctorLine, WithoutAPortTheDoctorSaysWhatToPlugIn) {
    TempFolder folder;
    const CliRun missing = runCli({"--port", "usb-nothing", "doctor"});
    EXPECT_EQ(missing.status, 3) << missing.out;
    EXPECT_NE(lineMatching(missing.out, "^FAIL  Adapters .*$").find("There is no port usb-nothing."), std::string::npos)
        << missing.out;
    EXPECT_NE(missing.out.find("Not checked: there is no port to check."), std::string::npos) << missing.out;
}

}  // namespace
}  // namespace kestrel::test
