// The system log: the stderr form of its lines, and which lines reach syslog at
// which priority for each --log level.

#include <gtest/gtest.h>
#include <syslog.h>

#include <regex>
#include <utility>
#include <vector>

#include "app/app_delegate.h"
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

}  // namespace
}  // namespace kestrel::platform
