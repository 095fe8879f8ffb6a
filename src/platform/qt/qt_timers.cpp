#include "platform/qt/qt_timers.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

namespace kestrel::platform {

void QtTimers::singleShot(double seconds, std::function<void()> callback) {
    const int ms = static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0));
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(callback));
}

}  // namespace kestrel::platform
