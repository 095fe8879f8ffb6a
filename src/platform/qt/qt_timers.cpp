#include "platform/qt/qt_timers.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

namespace kestrel::platform {

void QtTimers::singleShot(double seconds, std::function<void()> callback) {
    const int ms = static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0));
    // Precise: Qt makes timers of 2 s and more coarse unless told otherwise, and a
    // coarse timer may fire up to 5 % early (a 3 s removal at 2.85 s).
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, callback = std::move(callback)] {
        timer->deleteLater();
        callback();
    });
    timer->start(ms);
}

}  // namespace kestrel::platform
