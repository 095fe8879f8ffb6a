// Opening a serial device: the line set up for the MCU link, exclusive use, and the
// errors a user can act on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/fakes/fakes.h"
#include "platform/serial/port_holders.h"
#include "platform/serial/serial_device.h"
#include "support/holding_process.h"

namespace kestrel::platform::serial {
namespace {

// Opens the far end of a pseudo-terminal as if it were the controller's port and checks the line
// settings, exclusive use and the failure kinds with their advice. The fixture keeps the master
// side and gives the tests the path of the other side. Where a second process matters, a test
// forks a child or starts a HoldingProcess, and forked children report through a pipe or their
// exit status. The tests after the fixture's own need no terminal: they use a made-up process
// folder, a missing path or /dev/null.
class PtyDevice : public testing::Test {
protected:
    // The other side can be opened by name only after grantpt and unlockpt, and O_NOCTTY keeps it
    // from becoming the test's controlling terminal. The name is copied at once, because ptsname
    // returns a buffer that a later call may overwrite.
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            GTEST_SKIP() << "no pseudo-terminals on this system";
        path_ = ::ptsname(master_);
    }
    // This runs after a skipped SetUp too, so the descriptor may still be -1.
    void TearDown() override {
        if (master_ >= 0) ::close(master_);
    }
    int master_ = -1;
    std::string path_;
};

TEST_F(PtyDevice, SetsUpARaw8N1LineWithoutFlowControl) {
    auto result = openSerialDevice(path_, 115200);
    // The text after << is evaluated only when the assertion fails, so std::get does not throw
    // after a successful open.
    ASSERT_TRUE(std::holds_alternative<DeviceHandle>(result)) << std::get<OpenFailure>(result).message.english;
    const int fd = std::get<DeviceHandle>(result).fd();
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B115200));
    // CSIZE is a mask of several bits, so the masked value has to be compared with CS8; the flags
    // below can be tested as plain bits.
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_TRUE(tio.c_cflag & CLOCAL);
    // The link carries binary frames. ICRNL would turn a 0x0D byte into 0x0A, and IXON would
    // swallow 0x11 and 0x13 as flow control.
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | ICRNL));
    // ICANON would hold bytes back until a line end, ECHO would send received bytes back, and ISIG
    // would turn bytes such as 0x03 into signals.
    EXPECT_FALSE(tio.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(tio.c_oflag & OPOST);
}

// The first handle stays alive to the end of the test, so the second open meets a port that is
// really held, even though both come from one process.
TEST_F(PtyDevice, ASecondOpenIsReportedBusy) {
    auto first = openSerialDevice(path_, 115200);
    ASSERT_TRUE(std::holds_alternative<DeviceHandle>(first));
    auto second = openSerialDevice(path_, 115200);
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(second));
    EXPECT_EQ(std::get<OpenFailure>(second).kind, OpenFailure::Kind::Busy);
    EXPECT_NE(std::get<OpenFailure>(second).message.english.find("busy"), std::string::npos);
    // The refused open leaves the first one's exclusive hold alone.
    int exclusive = 0;
    ASSERT_EQ(::ioctl(std::get<DeviceHandle>(first).fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
}

TEST_F(PtyDevice, ABusyPortNamesTheProgramHoldingIt) {
    // Another process takes the port the way we do and keeps it until told to go.
    int ready[2], release[2];
    // One pipe tells the parent whether the child has the port, the other keeps the child waiting
    // until the parent is done.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(master_);  // it takes the port, not the line's far end
        // The handle lives until the child exits, which keeps the port taken during both of the
        // parent's attempts.
        auto held = openSerialDevice(path_, 115200);
        const char ok = std::holds_alternative<DeviceHandle>(held) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        // The read blocks until the parent writes its one byte; the child then leaves by _exit, so
        // it does not run on into the rest of the test program.
        char go;
        (void)!::read(release[0], &go, 1);
        ::_exit(0);
    }
    char ok = 0;
    // Waiting for this byte rules out a race: the parent tries the port only after the child has
    // opened it.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    auto refused = openSerialDevice(path_, 115200);
    // Named by a link, as /dev/serial/by-id names a port: the holder is still found.
    const std::string link = testing::TempDir() + "kestrel-busy-port-link";
    // A link left by an aborted run would make create_symlink throw.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(path_, link);
    auto refusedByLink = openSerialDevice(link, 115200);
    std::filesystem::remove(link);
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

    // The results are checked only now, with the child released and reaped, so that a failing
    // assertion cannot leave it waiting on the pipe.
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(refused));
    const auto& failure = std::get<OpenFailure>(refused);
    EXPECT_EQ(failure.kind, OpenFailure::Kind::Busy);
    EXPECT_NE(failure.message.english.find("(pid " + std::to_string(holder) + ")"), std::string::npos) << failure.message.english;
    EXPECT_NE(failure.message.english.find("Close the program that holds the port"), std::string::npos) << failure.message.english;
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(refusedByLink));
    const auto& byLink = std::get<OpenFailure>(refusedByLink).message.english;
    EXPECT_NE(byLink.find("(pid " + std::to_string(holder) + ")"), std::string::npos) << byLink;
}

TEST_F(PtyDevice, PermissionDeniedSaysToJoinTheDialoutGroup) {
    // Root may open anything, so the open is tried as an ordinary user in a child.
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    // Dropping root cannot be undone with setuid, so it happens in a child and the test program
    // keeps its rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit status 3 is kept for a refused change of user, which the parent turns into a skip
        // rather than a failure.
        if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        auto result = openSerialDevice(path_, 115200);
        const auto* failure = std::get_if<OpenFailure>(&result);
        // Assertions in the child would not reach the parent's report, so the whole verdict is
        // folded into one exit status. The pointer is null if the open succeeded, and the test on
        // it must come first.
        const bool ok = failure && failure->kind == OpenFailure::Kind::PermissionDenied &&
                        failure->message.english.find("permission denied") != std::string::npos &&
                        failure->message.english.find("dialout") != std::string::npos;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only for a child that exited normally, so this check precedes
    // it.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PtyDevice, AClosedPortCanBeOpenedAgainWhileTheOtherSideKeepsItOpen) {
    // The simulator keeps its own descriptor of the device open, so the device's
    // exclusive mark outlives our close unless it is taken off. Root ignores the mark:
    // the check runs as an ordinary user.
    const int held = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    // Everyone may read and write the device, so file permissions cannot be what refuses the
    // child; only the exclusive mark can.
    ASSERT_EQ(::chmod(path_.c_str(), 0666), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        {
            // The inner block ends the handle's life and closes the port before the second
            // attempt. Status 4 separates a failed first open from a failed reopening, which gives
            // 1.
            auto first = openSerialDevice(path_, 115200);
            if (!std::holds_alternative<DeviceHandle>(first)) ::_exit(4);
        }
        auto again = openSerialDevice(path_, 115200);
        ::_exit(std::holds_alternative<DeviceHandle>(again) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(held);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

using support::HoldingProcess;

TEST_F(PtyDevice, ABusyPortNamesItsHolderAndTheWayOut) {
    struct Case {
        std::string holder;
        std::vector<std::string> says;
    };
    // Two of the programs have advice of their own; minicom stands for any other holder and gets
    // the general advice to close it.
    const std::vector<Case> cases = {
        {"brltty", {"busy: ", "brltty (pid ", "braille display", "sudo apt remove brltty"}},
        {"ModemManager", {"busy: ", "ModemManager (pid ", "probing it", "udev rule"}},
        {"minicom", {"busy: ", "in use by minicom (pid ", "Close the program that holds the port"}},
    };
    for (const auto& c : cases) {
        // The holder lives for one pass of the loop, so each message is checked against the pid of
        // its own case.
        HoldingProcess holder(c.holder, path_);
        ASSERT_GT(holder.pid(), 0);
        auto result = openSerialDevice(path_, 115200);
        ASSERT_TRUE(std::holds_alternative<OpenFailure>(result)) << c.holder;
        const auto& failure = std::get<OpenFailure>(result);
        EXPECT_EQ(failure.kind, OpenFailure::Kind::Busy) << c.holder;
        for (const auto& part : c.says) {
            EXPECT_NE(failure.message.english.find(part), std::string::npos) << c.holder << ": " << failure.message.english;
        }
        EXPECT_NE(failure.message.english.find("pid " + std::to_string(holder.pid())), std::string::npos) << failure.message.english;
    }
}

// The controller does not answer: the programs that have the port open without a
// lock (their reads may take its replies) are named, but not the process at the
// line's far end, which holds the pseudo-terminal's master side too (as the
// simulator does).
TEST_F(PtyDevice, ASilentLineNamesOtherReadersButNotTheLinesFarEnd) {
    fakes::FakeServices services;
    // Each %@ is filled in order, first with the port's path and then with the program or the list
    // of programs.
    services.strings->entries = {{"Port_open_in_another_program", "%@ is open in %@"},
                                 {"Port_open_in_other_programs", "%@ is open in several: %@"}};
    const int self = static_cast<int>(::getpid());
    using Hold = HoldingProcess::Hold;
    // It has the port open just like the programs named below, and differs by also holding the
    // master side; that alone must keep it out of the list.
    HoldingProcess simulator("kestrel-sim", path_, Hold::Open, master_);
    EXPECT_EQ(programsHolding(path_, "/proc", self), std::vector<PortHolder>{});

    HoldingProcess terminal("minicom", path_, Hold::Open);
    EXPECT_EQ(programsHolding(path_, "/proc", self), (std::vector<PortHolder>{{terminal.pid(), "minicom"}}));
    const std::string one = silentLineNotice(path_, "/proc", self).shown;
    // rfind with position 0 matches only at the very start, so the notice has to begin with this
    // sentence.
    EXPECT_EQ(one.rfind(fmt::format("{} is open in minicom (pid {}).", path_, terminal.pid()), 0), 0u) << one;
    EXPECT_EQ(one.find("kestrel-sim"), std::string::npos) << one;

    HoldingProcess shell("bash", path_, Hold::Open);
    const std::string two = silentLineNotice(path_, "/proc", self).shown;
    // With a second reader the text for several programs is used, with the names separated by
    // commas and minicom, started first, ahead of bash.
    EXPECT_NE(two.find(fmt::format("is open in several: minicom (pid {}), bash (pid {}).", terminal.pid(), shell.pid())),
              std::string::npos)
        << two;
}

// brltty and ModemManager are named only where they hold the port or cannot be
// ruled out, that is, run with descriptors this user cannot read. In the made-up
// /proc a process without an fd folder stands for one of another user.
TEST(PortHolders, TheUsualTakersAreNamedOnlyWhereTheyMayHoldThePort) {
    // What the process's descriptor folder shows: a link to the device, a link to /dev/null, or no
    // folder at all.
    enum class Fds { OnDevice, Elsewhere, Unreadable };
    struct Process {
        int pid;
        std::string name;
        Fds fds;
    };
    struct Case {
        const char* what;
        std::vector<Process> processes;
        // An empty list means that the notice must be empty and that the busy message names
        // neither ModemManager nor brltty.
        std::vector<std::string> said;  // in the busy message and the silent-line notice
    };
    const std::vector<Case> cases = {
        {"nothing running", {}, {}},
        {"ModemManager holding something else", {{40, "ModemManager", Fds::Elsewhere}}, {}},
        {"ModemManager of another user",
         {{40, "ModemManager", Fds::Unreadable}},
         {"ModemManager (pid 40) is running and may be probing it"}},
        {"brltty holding the port", {{41, "brltty", Fds::OnDevice}}, {"brltty (pid 41), the braille display driver, holds it"}},
        {"a terminal holding it, brltty of another user",
         {{42, "minicom", Fds::OnDevice}, {43, "brltty", Fds::Unreadable}},
         {"minicom (pid 42)", "brltty (pid 43), the braille display driver, is running and may have taken it"}},
    };
    fakes::FakeServices services;
    services.strings->entries = {{"Port_open_in_another_program", "open in %@ by %@"}};
    for (const auto& c : cases) {
        const std::filesystem::path root = testing::TempDir() + "kestrel-fake-proc";
        // Processes left from an earlier run would otherwise be found as holders in this case.
        std::filesystem::remove_all(root);
        const std::filesystem::path proc = root / "proc", device = root / "ttyUSB0";
        std::filesystem::create_directories(proc);
        std::ofstream(device).put('\n');
        for (const auto& p : c.processes) {
            const auto folder = proc / std::to_string(p.pid);
            std::filesystem::create_directories(folder);
            // As in the real /proc, comm holds the program's name followed by a newline.
            std::ofstream(folder / "comm") << p.name << "\n";
            if (p.fds == Fds::Unreadable) continue;
            std::filesystem::create_directories(folder / "fd");
            // Entries in a process's fd folder are links to its open files, so a link to the
            // device is what makes a process its holder.
            std::filesystem::create_symlink(p.fds == Fds::OnDevice ? device : "/dev/null", folder / "fd" / "3");
        }
        // The last argument is the caller's own pid. The value 1 belongs to none of the made-up
        // processes, whose pids are 40 to 43.
        const std::string busy = busyMessage(device, programsHolding(device, proc, 1), proc, 1).shown;
        const std::string notice = silentLineNotice(device, proc, 1).shown;
        for (const auto& text : {busy, notice}) {
            for (const auto& said : c.said) EXPECT_NE(text.find(said), std::string::npos) << c.what << ": " << text;
            for (const char* taker : {"ModemManager", "brltty"}) {
                // The expectation follows from the case itself: a program has to appear in both
                // texts exactly when one of the expected phrases names it. With brltty holding the
                // port, for example, ModemManager must not appear.
                const bool named = std::any_of(c.said.begin(), c.said.end(),
                                               [&](const auto& said) { return said.find(taker) != std::string::npos; });
                EXPECT_EQ(text.find(taker) != std::string::npos, named) << c.what << ": " << text;
            }
        }
        EXPECT_EQ(notice.empty(), c.said.empty()) << c.what << ": " << notice;
        std::filesystem::remove_all(root);
    }
}

// The kind stays NotFound and the path is still reported; the running brltty changes only the
// advice. The process has to stay alive while the open is tried, so it is created first.
TEST(SerialDevice, AVanishedPortWhileBrlttyRunsGivesTheBrlttyAdvice) {
    HoldingProcess brltty("brltty", "");
    auto missing = openSerialDevice("/dev/kestrel-no-such-port", 115200);
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(missing));
    const auto& failure = std::get<OpenFailure>(missing);
    EXPECT_EQ(failure.kind, OpenFailure::Kind::NotFound);
    EXPECT_NE(failure.message.english.find("not found: /dev/kestrel-no-such-port"), std::string::npos) << failure.message.english;
    EXPECT_NE(failure.message.english.find("sudo apt remove brltty"), std::string::npos) << failure.message.english;
}

TEST(SerialDevice, MissingAndUnsuitableDevicesAreReported) {
    auto missing = openSerialDevice("/dev/kestrel-no-such-port", 115200);
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(missing));
    EXPECT_EQ(std::get<OpenFailure>(missing).kind, OpenFailure::Kind::NotFound);
    EXPECT_NE(std::get<OpenFailure>(missing).message.english.find("not found: /dev/kestrel-no-such-port"), std::string::npos);
    // The advice depends on the programs running on the machine (a brltty, even the
    // stand-in of the test above, changes it): it is read here against an empty process
    // folder.
    char emptyProc[] = "/tmp/kestrel-empty-proc.XXXXXX";
    // mkdtemp writes the final name over the XXXXXX, which is why the path is a writable array and
    // not a string literal.
    ASSERT_NE(::mkdtemp(emptyProc), nullptr);
    EXPECT_NE(missingMessage("/dev/kestrel-no-such-port", emptyProc).english.find("Plug the controller in again"),
              std::string::npos)
        << "the text says what to do";
    ::rmdir(emptyProc);

    // /dev/null opens without trouble but is no terminal, so this reaches the check that follows a
    // successful open.
    auto notTty = openSerialDevice("/dev/null", 115200);
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(notTty));
    EXPECT_EQ(std::get<OpenFailure>(notTty).kind, OpenFailure::Kind::NotASerialPort);
    EXPECT_NE(std::get<OpenFailure>(notTty).message.english.find("Pick the controller's port"), std::string::npos);

    // 12345 is not one of the standard termios rates. The same device gave NotASerialPort above,
    // so the rate is judged before the kind of device.
    auto oddRate = openSerialDevice("/dev/null", 12345);
    ASSERT_TRUE(std::holds_alternative<OpenFailure>(oddRate));
    EXPECT_EQ(std::get<OpenFailure>(oddRate).kind, OpenFailure::Kind::Unsupported);
}

}  // namespace
}  // namespace kestrel::platform::serial
