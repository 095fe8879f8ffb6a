#include "platform/qt/qt_text_pacer.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

#include "platform/qt/qt_shared_wake.h"

namespace kestrel::platform {

namespace {

// The task lives under the application object, so it goes with it (and a later
// application gets a new one).
SharedWakeTask* periodEnd(TextPacer& pacer) {
    static QPointer<SharedWakeTask> task;
    if (!task && QCoreApplication::instance()) {
        task = new SharedWakeTask([&pacer] { pacer.flush(); }, QCoreApplication::instance());
    }
    return task;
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
    handOverAtPeriodEnd();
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

void TextPacer::handOverAtPeriodEnd() {
    SharedWakeTask* task = periodEnd(*this);
    if (!task) {
        flush();  // no application, no event loop to wait for: hand over at once
        return;
    }
    // At the period's end, in a turn of the event loop that is awake anyway (the next
    // reply, while the monitor polls); a period later at the latest.
    if (!task->pending()) task->schedule(lastHandOver_ + kPeriod, kPeriod);
}

}  // namespace kestrel::platform
