/*
 * Puts the main window's content in a scroll area and sizes the window around it. Fitting needs a
 * central scroll area that already holds its content, so the content has to be set first;
 * otherwise the window is left alone and a fit is reported.
 */
#include "app/screen_fit.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "app/content_scroll_area.h"
#include "app/window_places.h"

namespace kestrel::app {

ContentScrollArea* scrollableCentralWidget(QMainWindow& window) {
    auto* scroll = new ContentScrollArea(&window);
    window.setCentralWidget(scroll);
    return scroll;
}

bool fitWindowToScreen(QMainWindow& window) {
    auto* scroll = qobject_cast<QScrollArea*>(window.centralWidget());
    if (!scroll || !scroll->widget()) return true;
    // A maximized or full-screen window has the size the desktop gave it.
    if (window.isMaximized() || window.isFullScreen()) return true;
    const QSize content = scroll->widget()->size();
    const int menuHeight = window.menuWidget() ? window.menuWidget()->sizeHint().height() : 0;
    const QSize whole(content.width(), content.height() + menuHeight);
    window.setMaximumSize(whole);

    QScreen* screen = window.screen();
    if (!screen) {
        window.resize(whole);
        return true;
    }
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize available = screen->availableGeometry().size() - frame;
    // A scroll bar that is needed in one direction takes room from the other.
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With content and menu of 1024 x 792, an available height of 760 and a bar of 15, only the
    // height overflows: the room becomes 1039 x 792, which gives the vertical bar a width of its
    // own.
    QSize room = whole;
    if (whole.height() > available.height()) room.rwidth() += bar;
    if (whole.width() > available.width()) room.rheight() += bar;
    // Replaces the first maximum, which would not let the window take the bar's extra width.
    window.setMaximumSize(room);
    window.resize(room);
    keepOnScreen(window);
    return whole.width() <= available.width() && whole.height() <= available.height();
}

}  // namespace kestrel::app
