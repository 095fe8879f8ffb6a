#include "platform/qt/qt_log_flush.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include "platform/services.h"

namespace kestrel::platform {

void flushLogBeforeEachWait() {
    auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!dispatcher) return;
    // The log is looked up each time: tests and the program may replace it.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        if (const auto& log = services().log) log->flush();
    });
}

}  // namespace kestrel::platform
