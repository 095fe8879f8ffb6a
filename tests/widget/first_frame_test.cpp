// Start-up work that waits for the main window's first frame runs once that frame has
// been painted, or by its latest moment when no paint comes, and only once.

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include "app/first_frame.h"

namespace kestrel::widget_tests {
namespace {

class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AfterFirstFrame, RunsOnceTheFirstPaintIsDone) {
    CountingWindow window;
    int runs = 0;
    int paintsWhenRun = -1;
    app::afterFirstFrame(window, [&] {
        ++runs;
        paintsWhenRun = window.paints;
    });
    window.show();
    EXPECT_EQ(runs, 0) << "ran before the window was painted";
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_GE(paintsWhenRun, 1);
    window.update();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, RunsByTheLatestMomentWhenNoPaintComes) {
    CountingWindow hidden;  // never shown, never painted
    int runs = 0;
    app::afterFirstFrame(hidden, [&] { ++runs; }, std::chrono::milliseconds(20));
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    hidden.show();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1) << "the paint after the latest moment runs it again";
}

}  // namespace
}  // namespace kestrel::widget_tests
