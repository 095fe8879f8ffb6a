/*
 * Hands tasks from other threads to the one that calls runUntil. post queues under the mutex and
 * wakes the waiter; runUntil takes one task at a time.
 */
#include "cli/loop_executor.h"

namespace kestrel::cli {

void LoopExecutor::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

bool LoopExecutor::runUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    for (;;) {
        if (done()) return true;
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // The queue is checked before the clock, so a task already waiting still runs after
            // the deadline.
            if (!wake_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return done();
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs with the mutex released, so a task may itself call post.
        task();
    }
}

}  // namespace kestrel::cli
