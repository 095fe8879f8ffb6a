#pragma once
// The CLI's main loop: the serial port posts its callbacks here from its reader
// thread, and the command that waits for a reply runs them on the main thread until
// what it waits for has happened or its time is up. No display and no toolkit loop.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/serial/main_thread_executor.h"

namespace kestrel::cli {

class LoopExecutor : public platform::serial::MainThreadExecutor {
public:
    using Clock = std::chrono::steady_clock;

    // Thread-safe.
    void post(std::function<void()> task) override;

    // Runs posted tasks, in order, until `done` holds (true) or `deadline` has passed
    // (false). `done` is checked before the first task and after each one.
    bool runUntil(const std::function<bool()>& done, Clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace kestrel::cli
