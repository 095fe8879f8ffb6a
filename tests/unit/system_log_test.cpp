// The system log: the stderr form of its lines, and which lines reach syslog at
// which priority for each --log level.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <syslog.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/app_delegate.h"
#include "platform/log_escaping.h"
#include "platform/posix/system_log.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "support/link_fixture.h"

namespace kestrel::platform {
namespace {

// The marks "%s %d" go in as part of the line and must come out unchanged: the stamp is put before
// the text, and the text is never read as a format.
TEST(SystemLog, StampsLinesInTheClassicForm) {
    const std::string line = SystemLog::stamped("Key count=15 %s %d");
    const std::regex form(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} Kestrel\[\d+:\d+\] Key count=15 %s %d)");
    // regex_match has to cover the whole string, so a trailing newline or anything before the date
    // would fail here too.
    EXPECT_TRUE(std::regex_match(line, form)) << line;
}

// The ids in a stamp are worked out once, but each thread's line carries its own.
TEST(SystemLog, EachThreadsLinesCarryTheProcessAndThatThreadsIds) {
    // Gives the ids of whichever thread calls it, so the reader calls it inside its own body. The
    // process id is shared; the number from SYS_gettid is not.
    const auto ids = [] { return fmt::format("Kestrel[{}:{}]", getpid(), static_cast<long>(syscall(SYS_gettid))); };
    // The main thread stamps first. If one worked-out stamp served all threads, the reader's line
    // would then carry the main thread's id and the last check would fail.
    SystemLog::stamped("warm the main thread's stamp");
    std::string fromReader, readerIds;
    std::thread reader([&] {
        fromReader = SystemLog::stamped("from another thread");
        readerIds = ids();
    });
    // The join puts the reader's writes to both strings before the reads below, so they need no
    // lock.
    reader.join();
    EXPECT_NE(SystemLog::stamped("x").find(ids()), std::string::npos);
    EXPECT_NE(fromReader.find(readerIds), std::string::npos) << fromReader;
}

// Outlives each test, so a test that reads it clears it before its log writes anything.
std::vector<std::pair<int, std::string>> syslogged;
// Handed to SystemLog in place of the real syslog call; a plain function has no captures, hence
// the list at namespace scope.
void recordSyslog(int priority, const std::string& line) { syslogged.emplace_back(priority, line); }

TEST(SystemLog, EachLevelSendsItsKindsOfLinesToSyslogAtAFittingPriority) {
    struct Case {
        SyslogLevel level;
        std::vector<std::pair<int, std::string>> expected;
    };
    // Each list stands in the order of the four writes below. Frame and byte lines share
    // LOG_DEBUG, so priority alone cannot tell them apart: at Normal four lines are written and
    // three arrive, without "byte".
    const std::vector<Case> cases = {
        {SyslogLevel::Frames,
         {{LOG_INFO, "event"}, {LOG_WARNING, "problem"}, {LOG_DEBUG, "frame"}, {LOG_DEBUG, "byte"}}},
        {SyslogLevel::Normal, {{LOG_INFO, "event"}, {LOG_WARNING, "problem"}, {LOG_DEBUG, "frame"}}},
        {SyslogLevel::Quiet, {{LOG_WARNING, "problem"}}},
    };
    for (const auto& c : cases) {
        // The level is given when the log is built, so each case gets its own log and an empty
        // list.
        syslogged.clear();
        SystemLog log(true, c.level, &recordSyslog);
        log.write("event");
        log.writeAs("problem", LogDetail::Problem);
        log.writeAs("frame", LogDetail::Frame);
        log.writeAs("byte", LogDetail::Byte);
        EXPECT_EQ(syslogged, c.expected) << static_cast<int>(c.level);
    }
}

// The first argument is the command line's choice and the second the environment's. An unknown
// word such as "chatty" falls back to Normal, and "frames" on the command line wins over "quiet"
// in the environment.
TEST(SystemLog, TheLevelComesFromTheCommandLineThenTheEnvironment) {
    EXPECT_EQ(chooseSyslogLevel(std::nullopt, nullptr), SyslogLevel::Normal);
    EXPECT_EQ(chooseSyslogLevel(std::nullopt, "quiet"), SyslogLevel::Quiet);
    EXPECT_EQ(chooseSyslogLevel(std::nullopt, "chatty"), SyslogLevel::Normal);
    EXPECT_EQ(chooseSyslogLevel(std::string("frames"), "quiet"), SyslogLevel::Frames);
}

// A log that keeps each line's kind.
class KindLog : public Log {
public:
    void write(const std::string& line) override { lines.emplace_back(LogDetail::Event, line); }
    void writeAs(const std::string& line, LogDetail detail) override { lines.emplace_back(detail, line); }
    std::vector<std::pair<LogDetail, std::string>> lines;
};

class LineKinds : public testing::LinkFixture {};

TEST_F(LineKinds, FrameBytesAreByteLinesAndTheFrameItsOwnLine) {
    auto log = std::make_shared<KindLog>();
    // Set after the fixture's own setup, so the frame written next is logged here.
    services().log = log;
    protocol::FunctionCMD->WriteServoSettingValue(4, 70);  // a 7-byte write frame
    int bytes = 0, frames = 0;
    for (const auto& [kind, line] : log->lines) {
        bytes += kind == LogDetail::Byte;
        // rfind with position 0 matches only at the start, which makes it a prefix test; each
        // comparison adds 0 or 1.
        frames += kind == LogDetail::Frame && line.rfind("CMD=", 0) == 0;
    }
    EXPECT_EQ(bytes, 7);
    EXPECT_EQ(frames, 1);
}

struct EscapeCase {
    std::string in;
    std::string out;
};

TEST(LogEscaping, ControlCharactersBecomeVisibleEscapes) {
    // The NUL case passes its length, 8, because the literal would otherwise end at the NUL. The
    // C1 case and the no-break space both begin with byte c2: U+009B is a control and becomes one
    // escape for its two bytes, while U+00A0 stays as text.
    const EscapeCase cases[] = {
        {"plain text, 100% = {}", "plain text, 100% = {}"},
        {"usb-line1\nline2", "usb-line1\\nline2"},
        {"usb-line1\r\nKestrel[1:1] forged", "usb-line1\\r\\nKestrel[1:1] forged"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"C1 \xc2\x9b csi", "C1 \\u009b csi"},          // U+009B in UTF-8
        {"\xe4\xb8\xad\xe6\x96\x87 \xc2\xa0", "\xe4\xb8\xad\xe6\x96\x87 \xc2\xa0"},  // text, no-break space
        {"a \\ b", "a \\ b"},  // a backslash stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(escapeControlCharacters(c.in), c.out) << c.in;
}

// Sends stderr to a file while it lives; text() is what reached it so far.
class CapturedStderr {
public:
    // mkstemp fills in the X marks of path_ in place. The flush comes before the switch, so that
    // text buffered earlier goes to the real stderr and not into the file.
    CapturedStderr() : file_(mkstemp(path_)) {
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(file_, 2);
    }
    ~CapturedStderr() {
        // Flushed while descriptor 2 still leads to the file; after the dup2 the buffered text
        // would land on the real stderr.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        close(file_);
        std::remove(path_);
    }
    std::string text() const {
        // Opens the file afresh, so reading does not move the offset at which file_ is being
        // written.
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // Must stay declared before file_: members are initialised in this order, and mkstemp needs
    // the template in place.
    char path_[32] = "/tmp/kestrel-log-test.XXXXXX";
    int file_;
    int saved_ = -1;
};

// What SystemLog writes to stderr for `line`.
std::string stderrOf(const std::string& line) {
    CapturedStderr captured;
    // The log is a temporary that goes at the end of this statement, which writes out the line it
    // held, so text() on the next line finds it.
    SystemLog(false).write(line);
    return captured.text();
}

TEST(SystemLog, HeldLinesReachStderrInOrderOnFlushAProblemLineAtOnceAndTheRestAtTheEnd) {
    CapturedStderr captured;
    // Callers search for "] " plus the text and a newline: the end of the stamp up to the end of
    // the line. A line that was joined to another or cut short is not counted.
    auto count = [&](const char* text) {
        const std::string out = captured.text();
        std::size_t n = 0;
        for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    };
    {
        // The inner block ends the log's life while stderr is still captured, so the lines it
        // writes as it goes can be counted.
        SystemLog log(false);
        log.write("first");
        log.writeAs("second", LogDetail::Byte);
        EXPECT_EQ(count("] first\n"), 0u) << "held until the turn is over";
        log.flush();
        EXPECT_EQ(count("] first\n"), 1u);
        const std::string out = captured.text();
        EXPECT_LT(out.find("] first\n"), out.find("] second\n"));

        log.write("third");
        log.writeAs("broken", LogDetail::Problem);
        EXPECT_EQ(count("] third\n"), 1u) << "a problem line writes what was held before it";
        EXPECT_EQ(count("] broken\n"), 1u);
        log.write("last");
    }
    EXPECT_EQ(count("] last\n"), 1u) << "nothing held is lost when the log goes";
    EXPECT_EQ(count("] first\n"), 1u) << "nothing is written twice";
}

// The repeat limit stands before the log: syslog gets no more of a flood than stderr,
// and the count of what was left out reaches both, at the latest when the log goes.
TEST(SystemLog, RepeatedLinesReachStderrAndSyslogAFewTimesAndTheCountWhenTheLogGoes) {
    syslogged.clear();
    CapturedStderr captured;
    services().log = std::make_shared<SystemLog>(true, SyslogLevel::Normal, &recordSyslog);
    for (int i = 0; i < 100; ++i) logRepeated("ContentArray", LogDetail::Frame, "ContentArray=ff {:02x}", i);
    // Drops the log just installed, which is what brings out the count of the lines left out.
    resetServices();

    // 100 lines less the 5 let through leaves 95. Both outputs then hold six lines, five and this
    // note.
    const std::string note = "95 more \"ContentArray\" lines left out, over 5 a second";
    std::vector<std::string> toSyslog;
    for (const auto& [priority, line] : syslogged) toSyslog.push_back(line);
    EXPECT_EQ(toSyslog, (std::vector<std::string>{"ContentArray=ff 00", "ContentArray=ff 01", "ContentArray=ff 02",
                                                  "ContentArray=ff 03", "ContentArray=ff 04", note}));
    const std::string out = captured.text();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6) << out;
    EXPECT_NE(out.find("] " + note + "\n"), std::string::npos) << out;
}

TEST(SystemLog, APortNameWithANewlineWritesOneLine) {
    // The one newline counted below is the line's own end; the one in the name appears as a
    // backslash and an n.
    const std::string out = stderrOf("Find Serial port usb-line1\nline2");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("Find Serial port usb-line1\\nline2\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace kestrel::platform
