// kestrel-cli against kestrel-sim on a pseudo-terminal: each command's output and exit
// status, the servo counts, error replies, the not-connected notice, a port that goes
// away, ports that are not there or busy, and a line that never answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "cli/child_process.h"
#include "platform/serial/serial_device.h"

namespace kestrel::test {
namespace {

// Runs the command line program as a child process against a simulated controller on a
// pseudo-terminal and judges it by exit status, stdout and stderr. Single commands are rows of a
// table that one parameterised test walks through, with a new folder and simulator for each row,
// so nothing written in one row reaches another. The separate tests below cover what a row cannot:
// several runs against one simulator, the simulator's log, ports that are held or silent, and
// signals sent through a shell. Where the log is examined, the simulator is stopped first.
struct Case {
    const char* name;
    // Handed to the simulator as they stand. An empty list leaves its defaults, under which
    // exactly one servo answers, as detect_one shows.
    std::vector<std::string> simOptions;
    std::vector<std::string> args;  // --port is put in front
    int status;
    // The pattern is searched for, not matched against the whole text, so a row that cares about
    // the complete output has to anchor it with ^ and $. "^$" therefore demands that nothing was
    // printed, which is how most refusals show that stdout stays clear for data.
    const char* out;  // a regular expression stdout must contain ("" for any)
    // A plain substring, unlike the field above, so brackets and dots stand for themselves. An
    // empty string is found at position 0 of whatever was printed, so such a row does not check
    // stderr.
    const char* err;  // one stderr must contain
};

// Each name becomes part of a test name, so it must be unique and made of letters, digits and
// underscores. In these rows status 1 goes with an error reply from the controller, 2 with a
// refused command line, 3 with a port that went away, 4 with a wrong servo count or no connection,
// and 7 with a missing report folder. The pattern of read_all accounts for 20 lines: items 1 and
// 2, two free lines, item 5, ten free lines for 6 to 15, then 16 to 20.
const Case kCases[] = {
    {"detect_one", {}, {"detect"}, 0, "^1\n$", ""},
    {"detect_none", {"--servos", "0"}, {"detect"}, 4, "^0: No servo answered", "No servo answered"},
    {"detect_two", {"--servos", "2"}, {"detect"}, 4, "more than one", "More than one servo answered"},
    {"detect_none_json", {"--servos", "0"}, {"--json", "detect"}, 4,
     R"(^\{"command":"detect","ok":false,"status":4,"error":"No servo answered.*","servos":0,"moreThanOne":false\}\n$)", ""},
    {"detect_json", {}, {"--json", "detect"}, 0, R"(^\{"command":"detect","ok":true,"servos":1,"moreThanOne":false\}\n$)", ""},
    {"detect_not_connected", {"--not-connected"}, {"detect"}, 4, "^$", "Not connected"},
    {"read_all", {}, {"read"}, 0,
     R"(^ 1  sid +1\n 2  ack_policy +2\n(.*\n){2} 5  max_tempertaure +80 °C\n(.*\n){10}16  status_error +0x00\n17  status_detail +0x00\n18  present_voltage +\d+\n19  present_temperature +\d+ °C\n20  present_load +\d+\n$)",
     ""},
    {"read_named", {}, {"read", "kp", "15", "maxtemp"}, 0, R"(^ 9  kp +200\n15  calibration_angle +0\n 5  max_tempertaure +80 °C\n$)", ""},
    // The key keeps its spelling in what is printed; the word spelt right names it too.
    {"read_right_spelling", {}, {"--json", "read", "max_temperature"}, 0,
     R"(^\{"command":"read","ok":true,"items":\[\{"item":5,"name":"max_tempertaure","value":80,)", ""},
    {"write_right_spelling", {}, {"write", "max_temperature=70"}, 0, "^max_tempertaure = 70: written\n$", ""},
    {"read_json", {}, {"--json", "read", "maxload"}, 0,
     R"(^\{"command":"read","ok":true,"items":\[\{"item":8,"name":"max_load","value":400,"unit":null\}\]\}\n$)", ""},
    {"read_unknown_item", {}, {"read", "speed"}, 2, "^$", "no item called \"speed\""},
    {"read_item_21", {}, {"read", "21"}, 2, "^$", "no item called \"21\""},
    {"read_no_servo", {"--servos", "0"}, {"read"}, 4, "^$", "No servo answered"},
    {"read_two_servos", {"--servos", "2"}, {"read"}, 4, "^$", "More than one servo"},
    {"read_error_item", {"--error", "5"}, {"read"}, 1, "^$", "the controller reports: Packet Timerout"},
    {"read_around_error_item", {"--error", "5"}, {"read", "sid", "kp"}, 0, R"(^ 1  sid +1\n 9  kp +200\n$)", ""},
    {"read_error_json", {"--error", "16"}, {"--json", "read", "16"}, 1,
     R"(^\{"command":"read","ok":false,"status":1,"error":"the controller reports: Packet Timerout"\}\n$)", "Timerout"},
    {"read_not_connected", {"--not-connected"}, {"read"}, 4, "^$", "Not connected"},
    {"read_split_replies", {"--split"}, {"read", "sid", "kp"}, 0, R"(^ 1  sid +1\n 9  kp +200\n$)", ""},
    {"write_ok", {}, {"write", "maxtemp=70", "calangle=-5", "ack_policy=1"}, 0,
     "^max_tempertaure = 70: written\ncalibration_angle = -5: written\nack_policy = 1: written\n$", ""},
    {"write_out_of_range", {}, {"write", "kp=5", "maxtemp=254"}, 2, "^$", "max_tempertaure=254: Enter a whole number in the range 0~253"},
    {"write_policy_out_of_range", {}, {"write", "torque_policy=2"}, 2, "^$", "range 0~1"},
    {"write_negative", {}, {"write", "sid=-1"}, 2, "^$", "range 0~253"},
    {"write_not_a_number", {}, {"write", "kp=12x"}, 2, "^$", "kp=12x: not a whole number"},
    {"write_read_only", {}, {"write", "present_load=1"}, 2, "^$", "present_load is read only"},
    {"write_not_a_pair", {}, {"write", "kp"}, 2, "^$", "\"kp\" is not NAME=VALUE"},
    {"write_nothing", {}, {"write"}, 2, "^$", "write takes NAME=VALUE pairs"},
    {"write_two_servos", {"--servos", "2"}, {"write", "kp=5"}, 4, "^$", "More than one servo"},
    {"set_id_two_servos", {"--servos", "2"}, {"set-id", "5"}, 4, "^$", "More than one servo"},
    {"set_id_no_servo", {"--servos", "0"}, {"set-id", "5"}, 4, "^$", "No servo answered"},
    {"set_id_out_of_range", {}, {"set-id", "254"}, 2, "^$", "range 0~253"},
    {"set_id_missing", {}, {"set-id"}, 2, "^$", "set-id takes the new ID"},
    {"move", {}, {"move", "300"}, 0, "^moving to 300\n$", ""},
    {"move_out_of_range", {}, {"move", "1024"}, 2, "^$", "from 0 to 1023, not \"1024\""},
    {"move_no_servo", {"--servos", "0"}, {"move", "10"}, 4, "^$", "No servo answered"},
    {"position", {}, {"position"}, 0, "^512\n$", ""},
    {"position_json", {}, {"--json", "position"}, 0, R"(^\{"command":"position","ok":true,"position":512\}\n$)", ""},
    {"relax", {}, {"relax"}, 0, "^torque released\n$", ""},
    {"reboot", {}, {"reboot"}, 0, "^servo rebooted\n$", ""},
    {"reset_without_yes", {}, {"reset"}, 2, "^$", "reset --yes"},
    {"reset", {}, {"reset", "--yes"}, 0, "^servo reset to its factory settings\n$", ""},
    // The live monitor's export columns; the simulated servo stands at 512, 28 °C, 7.4 V.
    {"monitor_count", {}, {"monitor", "--count", "3", "--rate", "50"}, 0,
     R"(^time_s,position,load,temperature,voltage,error,detail\n([0-9.]+,512,\d+,28,74,0,0\n){3}$)", ""},
    {"monitor_unplugged", {"--unplug-after", "0.5"}, {"monitor", "--rate", "20"}, 3, "^time_s,", "went away"},
    {"foreign_option", {}, {"read", "--yes"}, 2, "^$", "read does not take --yes"},
    {"checkup_range_upside_down", {}, {"checkup", "--range", "900:100"}, 2, "^$", "checkup: high: 100 is not above low (900)"},
    {"checkup_range_beyond_travel", {}, {"checkup", "--range", "0:2000"}, 2, "^$", "checkup: high: 2000 is outside 0~1023"},
    {"checkup_range_not_a_range", {}, {"checkup", "--range", "200-800"}, 2, "^$", "--range takes LOW:HIGH"},
    {"checkup_one_step", {}, {"checkup", "--steps", "1"}, 2, "^$", "checkup: steps: 1 is outside 2~64"},
    {"checkup_report_folder_missing", {}, {"checkup", "--html", "/nonexistent/r.html"}, 7, "^$", "no folder /nonexistent"},
    {"checkup_option_elsewhere", {}, {"read", "--hold", "3"}, 2, "^$", "only checkup takes"},
    {"checkup_no_servo", {"--servos", "0"}, {"checkup"}, 4, "^$", "No servo answered"},
    {"unknown_command", {}, {"spin"}, 2, "^$", "unknown command \"spin\""},
    {"bad_timeout", {}, {"--timeout", "soon", "detect"}, 2, "^$", "--timeout takes milliseconds"},
    {"timeout_zero", {}, {"--timeout", "0", "detect"}, 2, "^$", "--timeout must be at least 1 ms"},
    {"monitor_count_zero", {}, {"monitor", "--count", "0"}, 2, "^$", "--count takes a whole number of at least 1"},
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter. Without it a failing row would be described by the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Needs no members: the base class supplies GetParam(), and each test builds its own folder and
// simulator.
class CliCommand : public ::testing::TestWithParam<Case> {};

TEST_P(CliCommand, OutputAndExitStatus) {
    const Case& c = GetParam();
    TempFolder folder;
    // Declared after the folder, so it is destroyed before it: the simulator's link lies inside
    // that folder.
    Simulator sim(folder.path() + "/usb-sim", c.simOptions);
    ASSERT_TRUE(sim.started());
    // The port goes ahead of the row's own words, so options such as --json still stand before the
    // command: detect_json runs as --port LINK --json detect.
    std::vector<std::string> args{"--port", sim.link()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = runCli(args);
    // The three checks are expectations rather than assertions, so one failing row reports status,
    // stdout and stderr together.
    EXPECT_EQ(run.status, c.status) << "stdout:\n" << run.out << "stderr:\n" << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(c.out))) << "stdout:\n" << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << "stderr:\n" << run.err;
}

// The lambda replaces the default numeric suffix with the row's name, so a single row can be
// picked with a filter such as AgainstSimulator/CliCommand.OutputAndExitStatus/detect_one.
INSTANTIATE_TEST_SUITE_P(AgainstSimulator, CliCommand, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first pair, kp=5, is valid and the second is not, so a program that checked and sent pair by
// pair would already have written kp. The exit status would be 2 either way; only the log tells
// the two apart. The reset without --yes is held to the same rule.
TEST(CliRefusal, NothingIsWrittenWhenOneValueIsOutOfRange) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(runCli({"--port", sim.link(), "write", "kp=5", "maxtemp=254"}).status, 2);
    EXPECT_EQ(runCli({"--port", sim.link(), "reset"}).status, 2);
    sim.stop();
    // Neither byte sequence may occur anywhere in the log, and the whole log is printed if one
    // does.
    EXPECT_EQ(sim.log().find("RX ff 07 92"), std::string::npos) << sim.log();
    EXPECT_EQ(sim.log().find("RX ff 04 95"), std::string::npos) << sim.log();
}

// The values are read by a second process, so they must have been kept on the simulator's side of
// the line. The comparison is exact, where the table allows any run of spaces, and so it also
// fixes the column layout: item numbers are right-aligned to two places and the values start in
// one column.
TEST(CliWrite, EachWriteIsAcknowledgedAndStays) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    ASSERT_EQ(runCli({"--port", sim.link(), "write", "kp=1234", "calangle=-20"}).status, 0);
    const CliRun run = runCli({"--port", sim.link(), "read", "kp", "calangle"});
    EXPECT_EQ(run.out, " 9  kp                   1234\n15  calibration_angle    -20\n");
}

// The servo starts at 512, so the way to 1023 is 511 units, about half a second at the simulated
// speed. The pause of 800 ms leaves some room for a slow machine; a longer travel or a slower
// simulator needs a longer pause.
TEST(CliMove, TheServoGoesThere) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    ASSERT_EQ(runCli({"--port", sim.link(), "move", "1023"}).status, 0);
    // The simulated servo travels about 1000 units a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(runCli({"--port", sim.link(), "position"}).out, "1023\n");
    sim.stop();
    // Checks the goal as it went over the line: 1023 is 0x03ff, seen here as the bytes 03 ff, high
    // byte first.
    EXPECT_NE(sim.log().find("RX ff 06 96 03 ff fe"), std::string::npos);
}

// Both links lead to running simulators and differ only in their names, so the absence of ttyOther
// shows that the listing selects by name and not by whether something answers.
TEST(CliPorts, ListsTheUsablePortsOfThePortFolders) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    Simulator other(folder.path() + "/ttyOther");
    ASSERT_TRUE(sim.started() && other.started());
    const CliRun run = runCli({"--port-dir", folder.path(), "ports"});
    EXPECT_EQ(run.status, 0);
    // The second column is the pseudo-terminal that the link points to, not the path of the link
    // in the temporary folder. Its number differs from run to run, hence the pattern.
    EXPECT_TRUE(std::regex_search(run.out, std::regex("(^|\n)usb-sim\t/dev/pts/\\d+\n"))) << run.out;
    EXPECT_EQ(run.out.find("ttyOther"), std::string::npos) << run.out;

    const CliRun json = runCli({"--port-dir", folder.path(), "--json", "ports"});
    EXPECT_TRUE(std::regex_search(json.out, std::regex(R"(\{"name":"usb-sim","path":"/dev/pts/\d+","usb":null\})")))
        << json.out;

    // By name, the way the list shows it; a name that is not there is a port error.
    EXPECT_EQ(runCli({"--port-dir", folder.path(), "--port", "usb-sim", "position"}).out, "512\n");
    const CliRun missing = runCli({"--port-dir", folder.path(), "--port", "usb-gone", "position"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("no port named usb-gone"), std::string::npos);
}

// With one candidate the program takes it; once a second one appears it must refuse with a usage
// error instead of picking either. The second simulator starts only after the first run, so the
// same folder serves both situations.
TEST(CliPorts, WithoutPortTheOneUsablePortIsUsed) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(runCli({"--port-dir", folder.path(), "position"}).out, "512\n");
    Simulator second(folder.path() + "/usb-second");
    ASSERT_TRUE(second.started());
    const CliRun run = runCli({"--port-dir", folder.path(), "position"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("choose one with --port"), std::string::npos) << run.err;
}

// A missing port and a busy one share status 3 and differ only in the message, while a port that
// opens but stays silent gives 5.
TEST(CliPortErrors, MissingBusyAndSilentPorts) {
    TempFolder folder;
    const CliRun missing = runCli({"--port", folder.path() + "/usb-nothing", "detect"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("not found"), std::string::npos) << missing.err;

    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    {
        // The test process itself is the other user of the port. The handle lives in this variant
        // until the inner block closes, so the variable and the braces are both needed.
        auto held = platform::serial::openSerialDevice(sim.link(), 115200);
        ASSERT_TRUE(std::holds_alternative<platform::serial::DeviceHandle>(held));
        const CliRun busy = runCli({"--port", sim.link(), "detect"});
        EXPECT_EQ(busy.status, 3);
        EXPECT_NE(busy.err.find("busy"), std::string::npos) << busy.err;
    }
    // The same command succeeds as soon as the handle is gone, which shows that the hold alone
    // caused the refusal.
    EXPECT_EQ(runCli({"--port", sim.link(), "detect"}).status, 0);

    SilentPty silent;
    const CliRun quiet = runCli({"--port", silent.slavePath(), "--settle", "0", "--timeout", "300", "detect"});
    EXPECT_EQ(quiet.status, 5);
    EXPECT_NE(quiet.err.find("no answer from the controller"), std::string::npos) << quiet.err;
}

// A shell that has the port open (`exec 3<>PORT`, no lock) while the controller does
// not answer: its reads may take the replies, so the time-out names it. The test's
// own hold on the line's far end (the pseudo-terminal's master side) is not named.
TEST(CliPortErrors, ASilentLineNamesTheOtherProgramThatHasThePortOpen) {
    SilentPty silent;
    // The shell keeps descriptor 3 open while the command runs. $? gives the command's exit status
    // and $$ the shell's own process ID, which the message must name and which the test cannot
    // know beforehand.
    const CliRun run = runShell("exec 3<>'" + silent.slavePath() + "'; " + KESTREL_CLI_PATH + " --port '" +
                                silent.slavePath() + "' --settle 0 --timeout 300 detect; echo \"exit $? shell $$\"");
    std::smatch said;
    // The captures point into run.out, so that string has to outlive them. This is an assertion
    // because the checks below use both groups.
    ASSERT_TRUE(std::regex_search(run.out, said, std::regex(R"(exit (\d+) shell (\d+))"))) << run.out << run.err;
    EXPECT_EQ(said[1], "5") << run.err;
    EXPECT_NE(run.err.find("no answer from the controller"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Another program has " + silent.slavePath() + " open as well and may be taking the "
                           "controller's replies: sh (pid " + said[2].str() + ")"),
              std::string::npos)
        << run.err;
}

// Each step is a process of its own, so the final read can only get the 7 from the simulated
// servo, after its reboot. The expected text also relies on the simulator starting with ID 1.
TEST(CliSetId, ChangesTheIdAndTheIdSurvivesAReboot) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    const CliRun run = runCli({"--port", sim.link(), "set-id", "7"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "servo ID 1 -> 7, read back\n");
    ASSERT_EQ(runCli({"--port", sim.link(), "reboot"}).status, 0);
    EXPECT_EQ(runCli({"--port", sim.link(), "read", "sid"}).out, " 1  sid                  7\n");
}

TEST(CliMonitor, AnInterruptEndsItCleanly) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    // A shell without job control starts background commands with the interrupt signal ignored, so
    // the program has to install its own handler for kill -INT to reach it; otherwise wait would
    // not return, as no --count ends the run. wait then passes on the program's exit status.
    const CliRun run = runShell(std::string(KESTREL_CLI_PATH) + " --port '" + sim.link() +
                                "' monitor --rate 50 & pid=$!; sleep 0.5; kill -INT $pid; wait $pid; echo \"exit $?\"");
    // Half a second at 50 rows a second gives at most about 25 rows; asking for only five leaves
    // time for the program to start. Each row must be complete, with the time, 512 and five more
    // numbers, so an interrupt may not cut the last one short.
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(^time_s,position,.*\n([0-9.]+,512(,\d+){5}\n){5,}exit 0\n$)")))
        << run.out << run.err;
}

TEST(CliUsage, HelpListsEveryCommand) {
    const CliRun run = runCli({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* command : {"ports", "detect", "read", "write", "set-id", "move", "position", "relax", "reboot",
                                "reset --yes", "backup", "restore", "--dry-run", "monitor", "--rate", "--count",
                                "checkup", "--range", "--steps", "--hold", "--html",
                                "--port", "--timeout", "--json"}) {
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
    }
    // Where the item names come from, and the right spelling beside the key's.
    EXPECT_NE(run.out.find("the names that read prints and JSON uses"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("max_temperature, spelt right"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("7 file error"), std::string::npos) << run.out;
    // With no arguments at all the program reports a usage error, whereas asking for help
    // succeeds.
    EXPECT_EQ(runCli({}).status, 2);
}

// COMMAND --help, with the option before or after the command: that command's own
// help, not the whole list, and nothing is sent.
TEST(CliUsage, EachCommandHasItsOwnHelp) {
    // The newline at the end of an entry fixes the whole usage line. The checkup entry has none,
    // so only the start of its line is checked and further options may follow.
    const std::pair<const char*, const char*> commands[] = {
        {"ports", "Usage: kestrel-cli ports\n"},
        {"detect", "Usage: kestrel-cli detect\n"},
        {"read", "Usage: kestrel-cli read [ITEM|NAME ...]\n"},
        {"write", "Usage: kestrel-cli write NAME=VALUE ...\n"},
        {"set-id", "Usage: kestrel-cli set-id N\n"},
        {"move", "Usage: kestrel-cli move POS\n"},
        {"position", "Usage: kestrel-cli position\n"},
        {"relax", "Usage: kestrel-cli relax\n"},
        {"reboot", "Usage: kestrel-cli reboot\n"},
        {"reset", "Usage: kestrel-cli reset --yes\n"},
        {"backup", "Usage: kestrel-cli backup FILE\n"},
        {"restore", "Usage: kestrel-cli restore FILE [--dry-run]\n"},
        {"monitor", "Usage: kestrel-cli monitor [--rate HZ] [--count N]\n"},
        {"checkup", "Usage: kestrel-cli checkup [--range A:B]"},
    };
    for (const auto& [command, usage] : commands) {
        // No port is given in either order, so help has to be answered without looking for one.
        for (const auto& args : {std::vector<std::string>{command, "--help"}, std::vector<std::string>{"--help", command}}) {
            const CliRun run = runCli(args);
            EXPECT_EQ(run.status, 0) << command << run.err;
            // Searching backwards from position 0 can match only at the very start, so this means
            // "begins with the usage line".
            EXPECT_EQ(run.out.rfind(usage, 0), 0u) << command << ":\n" << run.out;
            EXPECT_EQ(run.out.find("Commands:"), std::string::npos) << command << ": the whole list";
        }
    }
    EXPECT_NE(runCli({"read", "--help"}).out.find("max_temperature"), std::string::npos) << "read lists the items";
    // Asking for help does not excuse an unknown command: it is refused just as it is without
    // --help.
    const CliRun unknown = runCli({"spin", "--help"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command \"spin\""), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace kestrel::test
