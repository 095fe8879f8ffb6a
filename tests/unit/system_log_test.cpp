// The system log: the stderr form of its lines, and which lines reach syslog at
// which priority for each --log level.

#include <gtest/gtest.h>
#include <syslog.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include "app/app_delegate.h"
#include "platform/log_escaping.h"
#include "platform/posix/system_log.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "support/link_fixture.h"

namespace kestrel::platform {
namespace {

TEST(SystemLog, StampsLinesInTheClassicForm) {
    const std::string line = SystemLog::stamped("Key count=15 %s %d");
    const std::regex form(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} Kestrel\[\d+:\d+\] Key count=15 %s %d)");
    EXPECT_TRUE(std::regex_match(line, form)) << line;
}

std::vector<std::pair<int, std::string>> syslogged;
void recordSyslog(int priority, const std::string& line) { syslogged.emplace_back(priority, line); }

TEST(SystemLog, EachLevelSendsItsKindsOfLinesToSyslogAtAFittingPriority) {
    struct Case {
        SyslogLevel level;
        std::vector<std::pair<int, std::string>> expected;
    };
    const std::vector<Case> cases = {
        {SyslogLevel::Frames,
         {{LOG_INFO, "event"}, {LOG_WARNING, "problem"}, {LOG_DEBUG, "frame"}, {LOG_DEBUG, "byte"}}},
        {SyslogLevel::Normal, {{LOG_INFO, "event"}, {LOG_WARNING, "problem"}, {LOG_DEBUG, "frame"}}},
        {SyslogLevel::Quiet, {{LOG_WARNING, "problem"}}},
    };
    for (const auto& c : cases) {
        syslogged.clear();
        SystemLog log(true, c.level, &recordSyslog);
        log.write("event");
        log.writeAs("problem", LogDetail::Problem);
        log.writeAs("frame", LogDetail::Frame);
        log.writeAs("byte", LogDetail::Byte);
        EXPECT_EQ(syslogged, c.expected) << static_cast<int>(c.level);
    }
}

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
    services().log = log;
    protocol::FunctionCMD->WriteServoSettingValue(4, 70);  // a 7-byte write frame
    int bytes = 0, frames = 0;
    for (const auto& [kind, line] : log->lines) {
        bytes += kind == LogDetail::Byte;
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

// What SystemLog writes to stderr for `line`.
std::string stderrOf(const std::string& line) {
    char path[] = "/tmp/kestrel-log-test.XXXXXX";
    const int file = mkstemp(path);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file, 2);
    SystemLog(false).write(line);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    return text.str();
}

TEST(SystemLog, APortNameWithANewlineWritesOneLine) {
    const std::string out = stderrOf("Find Serial port usb-line1\nline2");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("Find Serial port usb-line1\\nline2\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace kestrel::platform
