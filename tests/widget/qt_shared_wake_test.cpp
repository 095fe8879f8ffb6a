// Work that rides on a wake-up the main thread makes anyway: once due it runs at the
// next turn of the event loop, never before it is due, once however often it is
// asked for, and by its latest moment when nothing else wakes the thread.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <chrono>

#include "platform/qt/qt_shared_wake.h"

namespace kestrel::widget_tests {
namespace {

using namespace std::chrono_literals;
using platform::SharedWakeTask;
using Clock = SharedWakeTask::Clock;

TEST(SharedWakeTask, RunsOnceAtTheNextTurnOnceDue) {
    QObject owner;
    int runs = 0;
    SharedWakeTask task([&] { ++runs; }, &owner);

    task.runSoon(1s);
    task.runSoon(1s);
    EXPECT_EQ(runs, 0) << "not on the asker's stack";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "the next turn takes it, long before its latest moment";
    EXPECT_FALSE(task.latestTimer().isActive());
    QTest::qWait(20);
    EXPECT_EQ(runs, 1) << "asked twice, run once";

    const auto due = Clock::now() + 60ms;
    task.schedule(due, 1s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 2000));
    EXPECT_EQ(runs, 2);
    EXPECT_GE(Clock::now(), due) << "ran before it was due";

    task.runSoon(1s);
    task.cancel();
    QTest::qWait(20);
    EXPECT_EQ(runs, 2) << "a cancelled run came";
}

TEST(SharedWakeTask, AnEarlierRequestMovesThePendingRunForward) {
    QObject owner;
    int runs = 0;
    SharedWakeTask task([&] { ++runs; }, &owner);
    task.schedule(Clock::now() + 10s, 1s);
    task.runSoon(5ms);
    EXPECT_LE(task.latestTimer().remainingTime(), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(SharedWakeTask, WithNothingElseAwakeItsTimerRunsItByTheLatestMoment) {
    QObject owner;
    QEventLoop loop;
    Clock::time_point ranAt{};
    SharedWakeTask task(
        [&] {
            ranAt = Clock::now();
            loop.quit();
        },
        &owner);
    const auto due = Clock::now() + 30ms;
    task.schedule(due, 30ms);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);  // in case it never runs
    loop.exec();  // sleeps between turns, as the program's loop does
    ASSERT_NE(ranAt, Clock::time_point{}) << "it never ran";
    EXPECT_GE(ranAt, due);
}

}  // namespace
}  // namespace kestrel::widget_tests
