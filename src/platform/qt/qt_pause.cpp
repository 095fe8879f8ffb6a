#include "platform/qt/qt_pause.h"

#include <QApplication>
#include <QWidget>

namespace kestrel::platform {

void QtPause::pause(double seconds) {
    // repaint() paints at once without running the event loop: no input, timer or
    // serial delivery is handled here.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) window->repaint();
    }
    sleep_.pause(seconds);
}

}  // namespace kestrel::platform
