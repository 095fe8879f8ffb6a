#include "platform/qt/qt_text_pacer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace kestrel::platform {

namespace {

// The timer lives under the application object, so it goes with it (and a later
// application gets a new one).
QTimer* periodTimer(TextPacer& pacer) {
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [&pacer] { pacer.flush(); });
    }
    return timer;
}

}  // namespace

TextPacer& TextPacer::instance() {
    static TextPacer pacer;
    return pacer;
}

void TextPacer::submit(const void* owner, std::function<void()> handOver) {
    const auto now = std::chrono::steady_clock::now();
    if (held_.empty() && now - lastHandOver_ >= kPeriod) {
        lastHandOver_ = now;
        handOver();
        return;
    }
    const auto same = std::find_if(held_.begin(), held_.end(), [owner](const auto& entry) { return entry.first == owner; });
    if (same != held_.end()) {
        same->second = std::move(handOver);
    } else {
        held_.emplace_back(owner, std::move(handOver));
    }
    startTimer(std::max<std::chrono::steady_clock::duration>(kPeriod - (now - lastHandOver_), {}));
}

void TextPacer::forget(const void* owner) {
    std::erase_if(held_, [owner](const auto& entry) { return entry.first == owner; });
}

void TextPacer::flush() {
    if (held_.empty()) return;
    lastHandOver_ = std::chrono::steady_clock::now();
    // A hand-over may set another paced text (a text-changed signal): that one waits
    // for the next period rather than changing the list being run.
    auto due = std::move(held_);
    held_.clear();
    for (auto& [owner, handOver] : due) handOver();
}

void TextPacer::startTimer(std::chrono::steady_clock::duration delay) {
    QTimer* timer = periodTimer(*this);
    if (!timer) {
        flush();  // no application, no event loop to wait for: hand over at once
        return;
    }
    if (!timer->isActive()) timer->start(std::chrono::ceil<std::chrono::milliseconds>(delay));
}

}  // namespace kestrel::platform
