// One-shot timers on the Qt main loop: a delivered notification is removed 3 s after
// delivery, so the timer is a precise one (Qt makes long timers coarse by default,
// which lets them fire up to 5 % early).

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/qt/qt_timers.h"

namespace kestrel::widget_tests {
namespace {

QTimer* pendingTimerOf(int intervalMs) {
    for (auto* timer : QCoreApplication::instance()->findChildren<QTimer*>()) {
        if (timer->isActive() && timer->interval() == intervalMs) return timer;
    }
    return nullptr;
}

TEST(QtTimers, ALongOneShotIsPreciseAndFiresOnce) {
    platform::QtTimers timers;
    int fired = 0;
    timers.singleShot(3.0, [&] { ++fired; });
    QTimer* pending = pendingTimerOf(3000);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(pending->isSingleShot());
    pending->start(0);  // let it fall due now
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 2000));

    int shortFired = 0;
    timers.singleShot(0.01, [&] { ++shortFired; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shortFired == 1; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(shortFired, 1);
}

}  // namespace
}  // namespace kestrel::widget_tests
