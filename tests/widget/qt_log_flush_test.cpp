// The main loop writes the log out before it sleeps, and wakes once for a count of
// left-out repeats whose second is over, so that the count is not held back until
// something else happens.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <string>
#include <vector>

#include "platform/qt/qt_log_flush.h"
#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::platform {
namespace {

using Clock = LogRepeats::Clock;

// A log on the real clock that keeps each line with the time it came.
class TimedLines : public Log {
public:
    void write(const std::string& line) override { lines.push_back({line, Clock::now()}); }
    struct Line {
        std::string text;
        Clock::time_point at;
    };
    std::vector<Line> lines;
};

TEST(QtLogFlush, AQuietLoopWakesToWriteTheCountOfLeftOutLinesWhenTheirSecondIsOver) {
    auto log = std::make_shared<TimedLines>();
    services().log = log;
    flushLogBeforeEachWait();
    const auto start = Clock::now();
    for (int i = 0; i < 8; ++i) logRepeated("noise", LogDetail::Frame, "noise {}", i);

    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(1600), &loop, &QEventLoop::quit);
    loop.exec();
    resetServices();

    ASSERT_EQ(log->lines.size(), 6u);
    EXPECT_EQ(log->lines.back().text, "3 more \"noise\" lines left out, over 5 a second");
    const auto after = log->lines.back().at - start;
    EXPECT_GE(after, std::chrono::seconds(1));
    EXPECT_LT(after, std::chrono::milliseconds(1500)) << "written when due, not when the loop next woke for another reason";
}

}  // namespace
}  // namespace kestrel::platform
