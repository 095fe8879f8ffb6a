#include "platform/qt/qt_shared_wake.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace kestrel::platform {

namespace {

// The tasks with a run pending, looked at once per turn of the main event loop.
std::vector<SharedWakeTask*>& pendingTasks() {
    static std::vector<SharedWakeTask*> tasks;
    return tasks;
}

}  // namespace

SharedWakeTask::SharedWakeTask(std::function<void()> work, QObject* parent)
    : QObject(parent), work_(std::move(work)), latest_(this) {
    latest_.setSingleShot(true);
    latest_.setTimerType(Qt::PreciseTimer);
    connect(&latest_, &QTimer::timeout, this, &SharedWakeTask::run);
}

SharedWakeTask::~SharedWakeTask() { cancel(); }

void SharedWakeTask::schedule(Clock::time_point due, Clock::duration slack) {
    const Clock::time_point latest = due + std::max(slack, Clock::duration::zero());
    if (pending_) {
        due = std::min(due, due_);
        if (latest >= latestAt_) {
            due_ = due;
            return;
        }
    }
    due_ = due;
    latestAt_ = latest;
    if (!pending_) {
        pending_ = true;
        watchTurns();
        pendingTasks().push_back(this);
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(latest - Clock::now(), Clock::duration{}));
    latest_.start(wait);
}

void SharedWakeTask::cancel() {
    if (!pending_) return;
    pending_ = false;
    latest_.stop();
    std::erase(pendingTasks(), this);
}

void SharedWakeTask::endOfTurnForAll() {
    const Clock::time_point now = Clock::now();
    // A task's work may schedule, cancel or delete other tasks: run from a copy, and
    // only what is still pending.
    const std::vector<SharedWakeTask*> tasks = pendingTasks();
    for (SharedWakeTask* task : tasks) {
        const auto& still = pendingTasks();
        if (std::find(still.begin(), still.end(), task) != still.end() && now >= task->due_) task->run();
    }
}

// The main thread's dispatcher says when a turn of its loop is over: before it waits
// for more (aboutToBlock) and after it has handled what woke it (awake; also at the
// start of a turn that does not wait, as QCoreApplication::processEvents runs them).
void SharedWakeTask::watchTurns() {
    static QAbstractEventDispatcher* watched = nullptr;
    if (!QCoreApplication::instance()) return;  // no event loop: the timer alone runs the work
    auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!dispatcher || dispatcher == watched) return;
    watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &endOfTurnForAll);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, &endOfTurnForAll);
}

void SharedWakeTask::run() {
    if (!pending_) return;
    cancel();
    work_();
}

}  // namespace kestrel::platform
