// The stderr form of the system log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/log_escaping.h"
#include "platform/posix/system_log.h"

namespace kestrel::platform {
namespace {

TEST(SystemLog, StampsLinesInTheClassicForm) {
    const std::string line = SystemLog::stamped("Key count=15 %s %d");
    const std::regex form(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} Kestrel\[\d+:\d+\] Key count=15 %s %d)");
    EXPECT_TRUE(std::regex_match(line, form)) << line;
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
