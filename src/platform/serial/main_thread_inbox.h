#pragma once
// Ordered delivery to the main thread under the run-loop rules. Any thread may put
// an item in; the main thread hands items to the consumer one per main-loop turn, in
// the order they were put in, and
//   - never while the consumer is still handling the previous item (a handler that
//     spins a nested event loop does not get the next item inside it);
//   - never while the main thread is busy (a modal alert is open): the items wait and
//     are handed over one by one once it is free again.
// Make inboxes with MainThreadInbox::create; posted turns hold only a weak reference,
// so dropping the inbox drops whatever still waits in it. What waits is bounded
// (inbox_bound.h): a producer that outruns the main thread cannot make it grow
// without end.

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/main_thread_gate.h"
#include "platform/serial/inbox_bound.h"
#include "platform/serial/main_thread_executor.h"

namespace kestrel::platform::serial {

template <typename Item>
class MainThreadInbox : public std::enable_shared_from_this<MainThreadInbox<Item>> {
public:
    using Consumer = std::function<void(Item&)>;

    static std::shared_ptr<MainThreadInbox> create(MainThreadExecutor& executor, Consumer consumer,
                                                   InboxBound<Item> bound = {}) {
        return std::shared_ptr<MainThreadInbox>(new MainThreadInbox(executor, std::move(consumer), std::move(bound)));
    }

    // Thread-safe. Sheds what the bound says when the item would not fit.
    void put(Item item) {
        std::lock_guard lock(mutex_);
        const std::size_t bytes = bound_.bytesOf(item);
        const Shedding shedding = bound_.shedding(item);
        if (!fitsLocked(bytes)) shedFirstLocked(bytes);
        if (!fitsLocked(bytes) && shedding != Shedding::Never) {
            noteDropLocked(bytes);
        } else {
            admitLocked(std::move(item), bytes, shedding);
        }
        scheduleLocked();
    }

    // Main thread: drops the waiting items for which `drop` holds.
    template <typename Predicate>
    void discardIf(Predicate drop) {
        std::optional<DropEpisode> ended;
        {
            std::lock_guard lock(mutex_);
            for (auto it = items_.begin(); it != items_.end();) {
                if (drop(it->item)) {
                    forgetLocked(*it);
                    it = items_.erase(it);
                } else {
                    ++it;
                }
            }
            ended = endEpisodeIfCaughtUpLocked();
        }
        report(ended);
    }

    std::size_t waiting() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    std::size_t waitingBytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    // The most items and bytes that ever waited at once.
    std::size_t deepest() const {
        std::lock_guard lock(mutex_);
        return deepest_;
    }
    std::size_t deepestBytes() const {
        std::lock_guard lock(mutex_);
        return deepestBytes_;
    }
    // Everything shed so far, over all episodes. Thread-safe.
    std::size_t droppedItems() const { return droppedItems_.load(); }
    std::size_t droppedBytes() const { return droppedBytes_.load(); }

private:
    struct Waiting {
        Item item;
        std::size_t bytes;
        Shedding shedding;
    };

    MainThreadInbox(MainThreadExecutor& executor, Consumer consumer, InboxBound<Item> bound)
        : executor_(executor), consumer_(std::move(consumer)), bound_(std::move(bound)) {}

    bool fitsLocked(std::size_t bytes) const {
        return items_.size() < bound_.maxItems && bytes_ + bytes <= bound_.maxBytes;
    }

    void admitLocked(Item item, std::size_t bytes, Shedding shedding) {
        items_.push_back({std::move(item), bytes, shedding});
        bytes_ += bytes;
        if (shedding == Shedding::First) ++sheddableFirst_;
        deepest_ = std::max(deepest_, items_.size());
        deepestBytes_ = std::max(deepestBytes_, bytes_);
    }

    void forgetLocked(const Waiting& waiting) {
        bytes_ -= waiting.bytes;
        if (waiting.shedding == Shedding::First) --sheddableFirst_;
    }

    // Drops the oldest items that may go first until `bytes` more would fit.
    void shedFirstLocked(std::size_t bytes) {
        for (auto it = items_.begin(); it != items_.end() && sheddableFirst_ > 0 && !fitsLocked(bytes);) {
            if (it->shedding != Shedding::First) {
                ++it;
                continue;
            }
            noteDropLocked(it->bytes);
            forgetLocked(*it);
            it = items_.erase(it);
        }
    }

    void noteDropLocked(std::size_t bytes) {
        ++episode_.items;
        episode_.bytes += bytes;
        droppedItems_ += 1;
        droppedBytes_ += bytes;
    }

    std::optional<DropEpisode> endEpisodeIfCaughtUpLocked() {
        if (episode_.items == 0 || !items_.empty()) return std::nullopt;
        return std::exchange(episode_, DropEpisode{});
    }

    void report(const std::optional<DropEpisode>& ended) {
        if (ended && bound_.episodeEnded) bound_.episodeEnded(*ended);
    }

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
    const InboxBound<Item> bound_;
    mutable std::mutex mutex_;
    std::deque<Waiting> items_;      // guarded by mutex_, like the counts below
    std::size_t bytes_ = 0;
    std::size_t sheddableFirst_ = 0;
    std::size_t deepest_ = 0;
    std::size_t deepestBytes_ = 0;
    DropEpisode episode_;
    std::atomic<std::size_t> droppedItems_{0};
    std::atomic<std::size_t> droppedBytes_{0};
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
    std::optional<DropEpisode> ended;
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return;
        forgetLocked(items_.front());
        item = std::move(items_.front().item);
        items_.pop_front();
        ended = endEpisodeIfCaughtUpLocked();
    }
    report(ended);
    // The consumer may drop the last reference to whatever owns this inbox.
    const auto keep = this->shared_from_this();
    consuming_ = true;
    consumer_(item);
    consuming_ = false;
    schedule();
}


}  // namespace kestrel::platform::serial

