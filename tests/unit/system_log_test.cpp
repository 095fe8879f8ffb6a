// The stderr form of the system log.

#include <gtest/gtest.h>

#include <regex>

#include "platform/posix/system_log.h"

namespace kestrel::platform {
namespace {

TEST(SystemLog, StampsLinesInTheClassicForm) {
    const std::string line = SystemLog::stamped("Key count=15 %s %d");
    const std::regex form(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} Kestrel\[\d+:\d+\] Key count=15 %s %d)");
    EXPECT_TRUE(std::regex_match(line, form)) << line;
}

}  // namespace
}  // namespace kestrel::platform
