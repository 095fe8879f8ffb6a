#pragma once
// Ordered delivery to the main thread under the run-loop rules. Any thread may put
// an item in; the main thread hands items to the consumer one per main-loop turn, in
// the order they were put in, and
//   - never while the consumer is still handling the previous item (a handler that
//     spins a nested event loop does not get the next item inside it);
//   - never while the main thread is busy (a modal alert is open): the items wait and
//     are handed over one by one once it is free again.
// Make inboxes with MainThreadInbox::create; posted turns hold only a weak reference,
// so dropping the inbox drops whatever still waits in it.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/main_thread_gate.h"
#include "platform/serial/main_thread_executor.h"

namespace kestrel::platform::serial {

template <typename Item>
class MainThreadInbox : public std::enable_shared_from_this<MainThreadInbox<Item>> {
public:
    using Consumer = std::function<void(Item&)>;

    static std::shared_ptr<MainThreadInbox> create(MainThreadExecutor& executor, Consumer consumer) {
        return std::shared_ptr<MainThreadInbox>(new MainThreadInbox(executor, std::move(consumer)));
    }

    // Thread-safe.
    void put(Item item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
        scheduleLocked();
    }

    // Main thread: drops the waiting items for which `drop` holds.
    template <typename Predicate>
    void discardIf(Predicate drop) {
        std::lock_guard lock(mutex_);
        std::erase_if(items_, drop);
    }

    std::size_t waiting() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

private:
    MainThreadInbox(MainThreadExecutor& executor, Consumer consumer)
        : executor_(executor), consumer_(std::move(consumer)) {}

    void scheduleLocked() {
        if (turnPosted_ || items_.empty()) return;
        turnPosted_ = true;
        std::weak_ptr<MainThreadInbox> weak = this->shared_from_this();
        executor_.post([weak] {
            if (auto self = weak.lock()) self->turn();
        });
    }

    void schedule() {
        std::lock_guard lock(mutex_);
        scheduleLocked();
    }

    // One main-loop turn: hand over at most one item.
    void turn();

    MainThreadExecutor& executor_;
    Consumer consumer_;
    mutable std::mutex mutex_;
    std::deque<Item> items_;
    bool turnPosted_ = false;    // guarded by mutex_
    bool consuming_ = false;     // main thread only
    bool waitingForGate_ = false;  // main thread only
};

template <typename Item>
void MainThreadInbox<Item>::turn() {
    {
        std::lock_guard lock(mutex_);
        turnPosted_ = false;
    }
    // Inside the consumer (a nested event loop ran this turn): the consumer schedules
    // the next turn itself when it returns.
    if (consuming_) return;
    if (MainThreadGate::busy()) {
        if (waitingForGate_) return;
        waitingForGate_ = true;
        std::weak_ptr<MainThreadInbox> weak = this->shared_from_this();
        // The gate opens inside the handler that closed the alert: only post a turn
        // from there, never hand an item over on that stack.
        MainThreadGate::whenFree([weak] {
            if (auto self = weak.lock()) {
                self->waitingForGate_ = false;
                self->schedule();
            }
        });
        return;
    }

    Item item;
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return;
        item = std::move(items_.front());
        items_.pop_front();
    }
    // The consumer may drop the last reference to whatever owns this inbox.
    const auto keep = this->shared_from_this();
    consuming_ = true;
    consumer_(item);
    consuming_ = false;
    schedule();
}


}  // namespace kestrel::platform::serial

