// backup and restore against kestrel-sim: a backup restored onto a servo with other
// settings makes the two equal; a dry run changes nothing; a file that is not a
// usable backup is refused before anything is sent.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/child_process.h"
#include "cli/file_text.h"
#include "protocol/settings_snapshot.h"

namespace kestrel::test {
namespace {

// The numbers of all 15 setting items, as arguments for the read command.
const std::vector<std::string> kSettingItems = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};

// The printed settings as one text, so that two servos, or one servo at two moments, can be
// compared whole.
std::string readSettings(const std::string& port) {
    std::vector<std::string> args{"--port", port, "read"};
    args.insert(args.end(), kSettingItems.begin(), kSettingItems.end());
    return runCli(args).out;
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before a program reads it.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The items of the write frames in a stretch of the simulator's log, in their order.
std::vector<int> writtenItems(const std::string& log) {
    std::vector<int> items;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // The prefix is 12 characters long, so the two hex digits after it are the item: "RX ff 07
        // 92 0f" gives 15.
        if (line.rfind("RX ff 07 92 ", 0) == 0) items.push_back(std::stoi(line.substr(12, 2), nullptr, 16));
    }
    return items;
}

TEST(CliBackup, RestoreMakesAnotherServoEqual) {
    TempFolder folder;
    Simulator source(folder.path() + "/usb-source");
    Simulator target(folder.path() + "/usb-target");
    ASSERT_TRUE(source.started() && target.started());
    // Three settings are changed here and three different ones on the target below. Together they
    // are the 6 differences the dry run must count, leaving 9 of the 15 unchanged.
    ASSERT_EQ(runCli({"--port", source.link(), "write", "kp=321", "calangle=-3", "alarm_led_policy=1"}).status, 0);
    const std::string file = folder.path() + "/servo.json";
    const CliRun backup = runCli({"--port", source.link(), "backup", file});
    ASSERT_EQ(backup.status, 0) << backup.err;
    EXPECT_EQ(backup.out, "15 settings of servo 1 saved to " + file + "\n");

    // Decodes the file directly as well, so the backup is checked without relying on restore to
    // read it.
    const auto decoded = protocol::importSnapshotsJson(fileText(file));
    ASSERT_FALSE(decoded.error) << decoded.error->english;
    ASSERT_EQ(decoded.snapshots.size(), 1u);
    EXPECT_EQ(decoded.snapshots[0].servoId, 1);
    EXPECT_EQ(decoded.snapshots[0].name, "servo");
    EXPECT_EQ(decoded.snapshots[0].setting(9), 321);
    EXPECT_EQ(decoded.snapshots[0].setting(15), -3);

    ASSERT_EQ(runCli({"--port", target.link(), "write", "sid=9", "maxtemp=60", "torque_policy=0"}).status, 0);
    const std::string before = readSettings(target.link());
    // Without a difference at this point, the equality at the end would prove nothing.
    ASSERT_NE(before, readSettings(source.link()));

    const CliRun dry = runCli({"--port", target.link(), "restore", file, "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("kp 200 -> 321 (not written: dry run)\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("sid 9 -> 1 (not written: dry run)\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("6 would change, 9 unchanged\n"), std::string::npos) << dry.out;
    // The dry run named its changes, yet the target must still read exactly as before.
    EXPECT_EQ(readSettings(target.link()), before);

    // Marks the end of the log so far; the target's own write above also left write frames there,
    // and they must not count as the restore's.
    const std::size_t logBefore = target.log().size();
    const CliRun restore = runCli({"--port", target.link(), "--json", "restore", file});
    EXPECT_EQ(restore.status, 0) << restore.err;
    // The ID goes last: the other settings reach the servo under the ID it was found with.
    EXPECT_EQ(writtenItems(target.log().substr(logBefore)), (std::vector<int>{3, 4, 5, 9, 15, 1}));
    EXPECT_NE(restore.out.find(R"("changes":[)"), std::string::npos) << restore.out;
    // Compares all 15 items, including the ID, which the target has now taken over from the
    // source.
    EXPECT_EQ(readSettings(target.link()), readSettings(source.link()));

    // Nothing left to change now.
    EXPECT_NE(runCli({"--port", target.link(), "restore", file}).out.find("0 changed and read back, 15 unchanged"),
              std::string::npos);
}

TEST(CliBackup, UnusableFilesAreRefusedBeforeAnythingIsSent) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    const std::string good = folder.path() + "/good.json";
    // One good backup is the base for most of the bad files, so each differs from a usable one in
    // a single place and the refusal can be tied to it.
    ASSERT_EQ(runCli({"--port", sim.link(), "backup", good}).status, 0);
    const std::string text = fileText(good);

    struct Bad {
        const char* name;
        std::string text;
        // A piece of the message that must appear on stderr.
        const char* says;
    };
    // Changes the first occurrence only. The text must contain `from`: otherwise find() gives npos
    // and replace() throws, so a changed backup format fails the test instead of yielding an
    // unaltered copy.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string copy = text;
        copy.replace(copy.find(from), from.size(), to);
        return copy;
    };
    // The replacements count on the simulator's starting values: "1": 1 and "2": 2 must stand in
    // the good backup as written. Putting 300 in item 1 goes past its upper limit of 253, while
    // item 16 lies just past the last setting.
    const Bad bad[] = {
        {"not_json", "{\"format\": ", "not a settings backup: line 1"},
        {"other_format", replaced("kestrel-snapshots", "kestrel-other"), "format: expected \"kestrel-snapshots\""},
        {"other_version", replaced("\"version\": 1", "\"version\": 2"), "version 2 is not supported"},
        {"out_of_range", replaced("\"1\": 1,", "\"1\": 300,"), "settings.\"1\": 300 is outside 0~253"},
        {"unknown_item", replaced("\"2\": 2,", "\"16\": 2,"), "settings.\"16\": not a setting item"},
        {"not_a_number", replaced("\"1\": 1,", "\"1\": \"one\","), "settings.\"1\": expected a whole number"},
        {"two_snapshots",
         protocol::exportSnapshotsJson({protocol::importSnapshotsJson(text).snapshots[0], protocol::importSnapshotsJson(text).snapshots[0]}),
         "holds 2 snapshots"},
    };
    for (const auto& entry : bad) {
        const std::string path = folder.path() + "/" + entry.name + ".json";
        writeFile(path, entry.text);
        const CliRun run = runCli({"--port", sim.link(), "restore", path});
        // Status 2 is for a file that was read but cannot be used; the missing file below gives 7.
        EXPECT_EQ(run.status, 2) << entry.name;
        EXPECT_NE(run.err.find(entry.says), std::string::npos) << entry.name << ": " << run.err;
    }
    // A file that cannot be read at all is a file error, not one that is no backup.
    const CliRun missing = runCli({"--port", sim.link(), "restore", folder.path() + "/none.json"});
    EXPECT_EQ(missing.status, 7) << missing.err;
    // Waits for the simulator to end, so the log can no longer grow when it is searched.
    sim.stop();
    // Searches for write frames only, because making the good backup already put other received
    // frames in this log.
    EXPECT_EQ(sim.log().find("RX ff 07 92"), std::string::npos);
}

// A backup into a folder that is not there is a file error (exit status 7), found
// before the servo is asked for anything.
TEST(CliBackup, AMissingFolderIsAFileErrorBeforeAnythingIsSent) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim");
    ASSERT_TRUE(sim.started());
    const CliRun run = runCli({"--port", sim.link(), "backup", folder.path() + "/no-such-folder/servo.json"});
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_NE(run.err.find("no folder " + folder.path() + "/no-such-folder"), std::string::npos) << run.err;
    // A usage error would point to --help; a wrong folder is not a mistake in the command's form.
    EXPECT_EQ(run.err.find("--help"), std::string::npos) << "not a usage error: " << run.err;
    sim.stop();
    // No command reached this simulator before, so a single received frame of whatever kind is a
    // failure.
    EXPECT_EQ(sim.log().find("RX "), std::string::npos) << sim.log();
}

// The simulator's error option makes the backup end with status 1. The earlier file must survive
// that, so a failed run may neither empty nor replace it.
TEST(CliBackup, AFailedBackupKeepsTheOldFile) {
    TempFolder folder;
    Simulator sim(folder.path() + "/usb-sim", {"--error", "9"});
    ASSERT_TRUE(sim.started());
    const std::string file = folder.path() + "/keep.json";
    // Text that no successful backup would produce, so a rewritten file cannot pass for the old
    // one.
    writeFile(file, "old backup\n");
    EXPECT_EQ(runCli({"--port", sim.link(), "backup", file}).status, 1);
    EXPECT_EQ(fileText(file), "old backup\n");
}

}  // namespace
}  // namespace kestrel::test
