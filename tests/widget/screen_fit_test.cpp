// The main window on a screen smaller than the editor: the window keeps to the
// screen, the editor's 1024 x 768 content keeps its size and its origin, and scrolls.

#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "app/screen_fit.h"

namespace kestrel::app {
namespace {

TEST(ScreenFit, ASmallScreenGetsScrollBarsAndTheContentStaysAsItIs) {
    QMainWindow window;
    window.menuBar()->addMenu("Kestrel");
    auto* content = new QWidget;
    content->setFixedSize(1024, 768);
    auto* scroll = scrollableCentralWidget(window, content);
    fitWindowToScreen(window);
    window.show();

    const QSize available = window.screen()->availableGeometry().size();
    ASSERT_TRUE(available.width() < 1024 || available.height() < 768)
        << "the test screen is large enough: " << available.width() << "x" << available.height();
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());
    EXPECT_EQ(content->size(), QSize(1024, 768));
    EXPECT_EQ(content->pos(), QPoint(0, 0));
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);

    // Scrolled to the far corner, the bottom right of the content shows.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    const QPoint corner = content->mapTo(scroll->viewport(), QPoint(1023, 767));
    EXPECT_TRUE(scroll->viewport()->rect().contains(corner));
}

}  // namespace
}  // namespace kestrel::app
