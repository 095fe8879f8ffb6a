#pragma once
// Work that rides on a wake-up the main thread makes anyway. A paced redraw or a
// request that may wait a few milliseconds need not wake the program by itself:
// once due, it runs at the end of the next event-loop turn (the turn that handles a
// reply, a paint or a click), and only when nothing wakes the main thread before its
// latest moment does a timer do it. While the live monitor polls, the replies wake the
// main thread every few milliseconds, so the program's own paced work costs no
// wake-ups of its own.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kestrel::platform {

class SharedWakeTask : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    SharedWakeTask(std::function<void()> work, QObject* parent);
    ~SharedWakeTask() override;

    // Runs the work once: at the end of the first event-loop turn from `due` on, and
    // at `due + slack` at the latest. While one run is pending, a new one moves it
    // earlier, never later.
    void schedule(Clock::time_point due, Clock::duration slack);
    void runSoon(Clock::duration slack) { schedule(Clock::now(), slack); }
    void cancel();
    bool pending() const { return pending_; }
    // The timer that runs the work at the latest moment (a child of this object).
    QTimer& latestTimer() { return latest_; }

private:
    // At the end of each turn of the main event loop: runs the pending tasks that are due.
    static void endOfTurnForAll();
    static void watchTurns();
    void run();

    std::function<void()> work_;
    QTimer latest_;
    bool pending_ = false;
    Clock::time_point due_{};
    Clock::time_point latestAt_{};
};

}  // namespace kestrel::platform
