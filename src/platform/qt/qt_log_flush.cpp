#include "platform/qt/qt_log_flush.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "platform/services.h"

namespace kestrel::platform {

void flushLogBeforeEachWait() {
    auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!dispatcher) return;
    // A note of repeated lines left out is due when their second is over; a quiet
    // program might not wake for a long time after, so this wakes it then, once.
    // The wake-up itself writes the note: the loop flushes before it sleeps again.
    auto* noteDue = new QTimer(dispatcher);
    noteDue->setSingleShot(true);
    QObject::connect(noteDue, &QTimer::timeout, dispatcher, [] {});
    // The log is looked up each time: tests and the program may replace it.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [noteDue] {
        const auto& log = services().log;
        if (!log) return;
        log->flush();
        const auto due = log->repeats().nextNoteDue();
        if (!due || noteDue->isActive()) return;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - log->now());
        noteDue->start(std::max(wait, std::chrono::milliseconds(0)));
    });
}

}  // namespace kestrel::platform
