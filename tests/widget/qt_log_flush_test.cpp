// The main loop writes the log out before it sleeps, and wakes once for a count of
// left-out repeats whose second is over, so that the count is not held back until
// something else happens.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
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
    void write(const std::string& line) override {
        lines.push_back({line, Clock::now()});
        if (onLine) onLine();
    }
    struct Line {
        std::string text;
        Clock::time_point at;
    };
    std::vector<Line> lines;
    std::function<void()> onLine;
};

TEST(QtLogFlush, AQuietLoopWakesToWriteTheCountOfLeftOutLinesWhenTheirSecondIsOver) {
    auto log = std::make_shared<TimedLines>();
    services().log = log;
    flushLogBeforeEachWait();
    const auto start = Clock::now();
    for (int i = 0; i < 8; ++i) logRepeated("noise", LogDetail::Frame, "noise {}", i);

    // Nothing else wakes this loop before it gives up, 4 s after the count was due: a
    // count written before then was written because the loop woke for it.
    QEventLoop loop;
    bool gaveUp = false;
    QTimer::singleShot(std::chrono::seconds(5), &loop, [&] {
        gaveUp = true;
        loop.quit();
    });
    log->onLine = [&] {
        if (log->lines.size() == 6) loop.quit();
    };
    loop.exec();
    log->onLine = nullptr;
    resetServices();

    EXPECT_FALSE(gaveUp) << "the count waited for the loop to wake for another reason";
    ASSERT_EQ(log->lines.size(), 6u);
    EXPECT_EQ(log->lines.back().text, "3 more \"noise\" lines left out, over 5 a second");
    EXPECT_GE(log->lines.back().at - start, std::chrono::seconds(1)) << "written before its second was over";
}

}  // namespace
}  // namespace kestrel::platform
