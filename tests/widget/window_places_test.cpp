// Every window the program places keeps to the screen it opens on: a remembered place
// from a larger screen, one half off the screen, one on a screen that is gone, and a
// window whose own size is larger than the screen all open inside the screen's free
// area, and a place that fits is restored exactly.

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/window_places.h"
#include "platform/fakes/fakes.h"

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
