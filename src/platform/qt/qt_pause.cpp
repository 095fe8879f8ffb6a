#include "platform/qt/qt_pause.h"

#include <QApplication>
#include <QWidget>

#include "platform/services.h"

namespace kestrel::platform {

void QtPause::pause(double seconds) {
    // repaint() paints at once without running the event loop: no input, timer or
    // serial delivery is handled here.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) window->repaint();
    }
    // Nor is the log written out by the loop meanwhile: what led to the pause is
    // written now.
    if (const auto& log = services().log) log->flush();
    sleep_.pause(seconds);
}

}  // namespace kestrel::platform
