// The caret of a focused text field stops blinking when the user leaves the program
// alone, stays shown, and blinks again at the next key.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

#include "app/caret_blink.h"

namespace kestrel::widget_tests {
namespace {

using namespace std::chrono_literals;

// Counts the timer events of a field's own parts (its caret's blink among them).
class FieldTimerCounter : public QObject {
public:
    explicit FieldTimerCounter(QLineEdit& field) {
        for (QObject* part : field.findChildren<QObject*>()) part->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++ticks;
        return false;
    }
    int ticks = 0;
};

TEST(CaretBlinkTimeout, TheCaretStopsBlinkingWhenLeftAloneAndAKeyStartsItAgain) {
    // A quick desktop blink (every 50 ms) and a short time-out keep the test short.
    constexpr int kFlashMs = 100;
    const int desktopFlashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(kFlashMs);
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    {
        app::CaretBlinkTimeout timeout(&window, 500ms);
        FieldTimerCounter blinking(*field);
        QTest::qWait(3 * kFlashMs);
        EXPECT_GT(blinking.ticks, 0) << "the caret did not blink at first";

        QTest::qWait(500);
        FieldTimerCounter leftAlone(*field);
        QTest::qWait(5 * kFlashMs);
        EXPECT_EQ(leftAlone.ticks, 0) << "the caret blinks on with nobody at the keyboard";

        QTest::keyClick(field, Qt::Key_A);
        FieldTimerCounter afterKey(*field);
        QTest::qWait(3 * kFlashMs);
        EXPECT_GT(afterKey.ticks, 0) << "a key did not start the blinking again";
    }
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), kFlashMs) << "the desktop's period is back";
    QGuiApplication::styleHints()->setCursorFlashTime(desktopFlashTime);
}

}  // namespace
}  // namespace kestrel::widget_tests
