// Every window the program places keeps to the screen it opens on: a remembered place
// from a larger screen, one half off the screen, one on a screen that is gone, and a
// window whose own size is larger than the screen all open inside the screen's free
// area, and a place that fits is restored exactly. The main window, the Snapshots
// window and the two developer tools open where they were left.

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include "app/snapshots_window.h"
#include "app/window_places.h"
#include "app/windows_ctrl.h"
#include "kestrel/program_windows.h"
#include "platform/fakes/fakes.h"
#include "saved_data_fixture.h"
#include "tools/file_list_view.h"
#include "tools/multi_lang_converter.h"
#include "tools/tool_windows.h"

namespace kestrel::app {
namespace {

TEST(FittedInto, MovesAndShrinksAFrameIntoTheRoom) {
    const QRect room(0, 0, 1024, 560);
    struct Case {
        QRect frame, fitted;
    } cases[] = {
        {{100, 50, 400, 300}, {100, 50, 400, 300}},    // fits: as it is
        {{900, 400, 400, 300}, {624, 260, 400, 300}},  // over the right and bottom edges
        {{-50, -20, 400, 300}, {0, 0, 400, 300}},      // over the left and top edges
        {{200, 100, 900, 860}, {124, 0, 900, 560}},    // taller than the room
        {{3000, 2000, 1300, 700}, {0, 0, 1024, 560}},  // larger, and far away
    };
    for (const auto& c : cases) EXPECT_EQ(fittedInto(c.frame, room), c.fitted) << c.frame.x() << "," << c.frame.y();
    EXPECT_EQ(fittedInto({10, 10, 50, 50}, QRect(1024, 0, 800, 600)), QRect(1024, 10, 50, 50));  // a second screen
}

// A place as Qt saves it, for the window set to `geometry` on this screen.
std::string savedPlace(const QRect& geometry) {
    QWidget window;
    window.setGeometry(geometry);
    return window.saveGeometry().toBase64().toStdString();
}

TEST(PlaceAndRemember, EveryWindowOpensInsideTheScreen) {
    platform::fakes::FakeServices fakes;
    QWidget editor;
    editor.setGeometry(0, 0, 400, 300);
    const QRect room = editor.screen()->availableGeometry();
    ASSERT_LT(room.height(), 860) << "the test screen is too large for the cases";

    struct Case {
        const char* what;
        std::optional<QRect> saved;
        QSize ownSize;
    } cases[] = {
        {"nothing remembered, the window larger than the screen", std::nullopt, {900, 860}},
        {"remembered on a larger screen", QRect(200, 150, room.width() + 300, room.height() + 200), {300, 200}},
        {"remembered half off the screen", QRect(room.right() - 100, room.bottom() - 80, 320, 240), {300, 200}},
        {"remembered on a screen that is gone", QRect(room.right() + 3000, 40, 320, 240), {300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes.settings->values.clear();
        if (c.saved) fakes.settings->values["windows/checkup"] = savedPlace(*c.saved);
        QWidget window;
        window.resize(c.ownSize);
        placeAndRemember(window, editor, "checkup");
        window.show();
        QCoreApplication::processEvents();  // the frame is known once shown
        EXPECT_TRUE(room.contains(window.frameGeometry())) << window.frameGeometry().x() << "," << window.frameGeometry().y()
                                                           << " " << window.width() << "x" << window.height();
    }

    // A place that fits is the user's: it comes back as it was.
    const QRect fits(room.left() + 50, room.top() + 40, 320, 240);
    fakes.settings->values["windows/checkup"] = savedPlace(fits);
    QWidget window;
    placeAndRemember(window, editor, "checkup");
    EXPECT_EQ(window.geometry(), fits);
}

}  // namespace
}  // namespace kestrel::app

namespace kestrel::widget_tests {
namespace {

class WindowPlacesTest : public SavedDataTest {
public:
    void SetUp() override {
        SavedDataTest::SetUp();
        main = std::make_unique<app::WindowsCtrl>(delegate);
    }
    void TearDown() override {
        main.reset();
        SavedDataTest::TearDown();
    }

    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> main;
    std::shared_ptr<platform::fakes::ScriptedFilePanels> panels = std::make_shared<platform::fakes::ScriptedFilePanels>();
};

struct OpenedWindow {
    const char* name;
    std::function<QWidget*(WindowPlacesTest&)> open;
};

TEST_F(WindowPlacesTest, SnapshotsAndToolWindowsOpenWhereTheyWereLeft) {
    const OpenedWindow windows[] = {
        {"snapshots", [](WindowPlacesTest& t) -> QWidget* {
             return app::SnapshotsWindow::open(t.main->savedData(), t.panels, t.main.get());
         }},
        {"converter", [](WindowPlacesTest& t) -> QWidget* {
             tools::showStringsTableConverter(t.main.get(), t.panels);
             return t.main->findChild<tools::MultiLangConverter*>();
         }},
        {"header browser", [](WindowPlacesTest& t) -> QWidget* {
             tools::showHeaderBrowser(t.main.get(), t.panels);
             return t.main->findChild<tools::FileListView*>();
         }},
    };
    for (const auto& window : windows) {
        QWidget* first = window.open(*this);
        ASSERT_NE(first, nullptr) << window.name;
        // Moved, and made larger than it opened as far as the screen leaves room.
        const QRect room = first->screen()->availableGeometry();
        const QSize larger = (first->size() + QSize(31, 17)).boundedTo(room.size() - QSize(90, 80));
        first->setGeometry(QRect(room.topLeft() + QPoint(70, 60), larger));
        const QRect left = first->geometry();
        const QPointer<QWidget> closed(first);
        first->close();  // each deletes itself when closed
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(closed.isNull()) << window.name;

        QWidget* again = window.open(*this);
        ASSERT_NE(again, nullptr) << window.name;
        EXPECT_EQ(again->geometry(), left) << window.name;
        again->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowPlacesTest, TheMainWindowOpensWhereAndAsLargeAsItWasLeft) {
    const QRect left(40, 50, 520, 410);
    {
        app::WindowsCtrl first(delegate);
        kestrel::showMainWindow(first);
        QTest::qWait(1);  // the fit made once the window is shown
        auto& remembered = services.settings->values["windows/main"];
        const std::string before = remembered;
        first.setGeometry(left);
        // Written once the window has stopped moving.
        ASSERT_TRUE(QTest::qWaitFor([&] { return remembered != before; }, 5000));
    }
    app::WindowsCtrl again(delegate);
    kestrel::showMainWindow(again);
    QTest::qWait(1);
    EXPECT_EQ(again.geometry(), left);
}

}  // namespace
}  // namespace kestrel::widget_tests
