// The main window on a screen smaller than the editor: the window keeps to the
// screen, the editor's 1024 x 768 content keeps its size and its origin, and scrolls.

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "app/content_scroll_area.h"
#include "app/screen_fit.h"

namespace kestrel::app {
namespace {

TEST(ScreenFit, ASmallScreenGetsScrollBarsAndTheContentStaysAsItIs) {
    QMainWindow window;
    window.menuBar()->addMenu("Kestrel");
    auto* content = new QWidget;
    content->setFixedSize(1024, 768);
    auto* scroll = scrollableCentralWidget(window);
    scroll->setWidget(content);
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

// On a 1024 x 600 screen the editor is as wide as the screen: the vertical bar takes
// only the content's empty right margin, so no horizontal bar costs a row of pixels;
// the row of commands at the foot of the content stands under the view while it is
// scrolled away, at its own x, and goes once the row itself is in view.
TEST(ScreenFit, TheViewSparesTheMarginAndPinsTheRowOfCommands) {
    auto* content = new QWidget;
    content->setFixedSize(1024, 768);
    (new QWidget(content))->setGeometry(0, 0, 1024, 70);  // a header band of background across
    const QRect row(378, 704, 237, 30);
    auto* copy = new QWidget;
    copy->setFixedSize(row.size());
    ContentScrollArea scroll;
    scroll.setWidget(content);
    scroll.setUsedWidth(1007);  // the panels end there
    scroll.pinRow(row, copy);
    scroll.resize(1024, 540);
    scroll.show();
    QCoreApplication::processEvents();

    EXPECT_FALSE(scroll.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll.verticalScrollBar()->isVisible());
    EXPECT_TRUE(scroll.rowPinned());
    const QRect copyInArea(copy->mapTo(&scroll, QPoint(0, 0)), copy->size());
    EXPECT_EQ(copyInArea.left(), row.left());
    EXPECT_TRUE(scroll.rect().contains(copyInArea));
    EXPECT_GE(copyInArea.top(), scroll.viewport()->geometry().bottom()) << "under the view, covering none of it";

    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll.rowPinned());
    const QPoint rowInView = content->mapTo(scroll.viewport(), row.bottomRight());
    EXPECT_TRUE(scroll.viewport()->rect().contains(rowInView));
    EXPECT_EQ(content->size(), QSize(1024, 768));

    scroll.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scroll.rowPinned());

    scroll.resize(900, 540);  // narrower than the panels: the horizontal bar is back
    QCoreApplication::processEvents();
    EXPECT_TRUE(scroll.horizontalScrollBar()->isVisible());
}

}  // namespace
}  // namespace kestrel::app
