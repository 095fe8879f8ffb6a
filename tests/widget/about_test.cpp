// The about panel: its texts, the build's version and the black window background
// that every layout pass restores.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QResizeEvent>
#include <QTextEdit>

#include "dialogs/about.h"
#include "platform/fakes/fakes.h"

namespace kestrel::widget_tests {
namespace {

TEST(AboutPanel, ShowsTitleVersionAndDescription) {
    // Stands before the panel is built, since the panel takes its texts from these services. The
    // key "about" fills both the window title and the title label.
    platform::fakes::FakeServices services;
    services.strings->entries = {{"about", "About This"}, {"about_content", "What it does."}};
    QCoreApplication::setApplicationVersion("1.0");
    dialogs::About about;
    EXPECT_EQ(about.windowTitle(), "About This");
    EXPECT_EQ(about.findChild<QLabel*>("abouttitle")->text(), "About This");
    EXPECT_EQ(about.findChild<QLabel*>("versionlab")->text(), "Version 1.0");
    EXPECT_EQ(about.findChild<QTextEdit*>("aboutContent")->toPlainText(), "What it does.");
}

TEST(AboutPanel, WindowIsBlackAgainAfterEveryLayoutPass) {
    platform::fakes::FakeServices services;
    QWidget window;
    auto* about = new dialogs::About(&window);
    window.show();
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));

    // The colour is changed on the window, not on the panel inside it: the panel's layout pass has
    // to reach out to its window to restore black.
    QPalette red = window.palette();
    red.setColor(QPalette::Window, Qt::red);
    window.setPalette(red);
    QResizeEvent resize(QSize(500, 400), about->size());
    // sendEvent delivers at once, so the palette can be checked without running the event loop.
    QApplication::sendEvent(about, &resize);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(window.autoFillBackground());
}

TEST(AboutPanel, OpensOnceAndComesForward) {
    platform::fakes::FakeServices services;
    QWidget parent;
    dialogs::showAboutPanel(&parent);
    dialogs::showAboutPanel(&parent);
    // One panel after two calls means that the second call reused the first. It is a child of the
    // parent and still a window of its own.
    const auto panels = parent.findChildren<dialogs::About*>();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_TRUE(panels.front()->isWindow());
    EXPECT_TRUE(panels.front()->isVisible());
}

TEST(AboutPanel, EscapeClosesIt) {
    platform::fakes::FakeServices services;
    QWidget parent;
    dialogs::showAboutPanel(&parent);
    // A QPointer turns null if closing deletes the panel, so the last check can accept a deleted
    // panel as well as a hidden one without touching freed memory.
    QPointer<dialogs::About> panel = parent.findChild<dialogs::About*>();
    ASSERT_TRUE(panel);
    QApplication::setActiveWindow(panel);
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(!panel || !panel->isVisible());
}

}  // namespace
}  // namespace kestrel::widget_tests
