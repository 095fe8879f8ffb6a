// Ordered main-thread delivery: one item per turn, in order, never inside the
// consumer, never while the main thread is busy.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "platform/main_thread_gate.h"
#include "platform/serial/main_thread_inbox.h"

namespace kestrel::platform::serial {
namespace {

// A main loop driven by the test: each runOne() is one turn.
class ManualLoop : public MainThreadExecutor {
public:
    void post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    bool runOne() {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return false;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        return true;
    }
    void runAll() {
        while (runOne()) {
        }
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

TEST(MainThreadInbox, HandsItemsOverInOrderOnePerTurn) {
    ManualLoop loop;
    std::vector<int> got;
    auto inbox = MainThreadInbox<int>::create(loop, [&](int& item) { got.push_back(item); });
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i) inbox->put(i);
    });
    producer.join();
    EXPECT_TRUE(got.empty()) << "nothing is handed over inside put()";
    loop.runOne();
    EXPECT_EQ(got.size(), 1u);
    loop.runAll();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
}

TEST(MainThreadInbox, NeverHandsOverInsideTheConsumer) {
    ManualLoop loop;
    std::vector<int> got;
    int depth = 0, deepest = 0;
    auto inbox = MainThreadInbox<int>::create(loop, [&](int& item) {
        ++depth;
        deepest = std::max(deepest, depth);
        got.push_back(item);
        loop.runAll();  // a handler that spins a nested event loop
        --depth;
    });
    for (int i = 0; i < 5; ++i) inbox->put(i);
    loop.runAll();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(MainThreadInbox, WaitsWhileTheMainThreadIsBusyThenDeliversOneByOne) {
    ManualLoop loop;
    std::vector<int> got;
    auto inbox = MainThreadInbox<int>::create(loop, [&](int& item) { got.push_back(item); });
    {
        MainThreadGate::BusyScope modal;  // an alert is open; its event loop runs
        for (int i = 0; i < 3; ++i) inbox->put(i);
        loop.runAll();
        EXPECT_TRUE(got.empty());
    }
    EXPECT_TRUE(got.empty()) << "the gate opens inside a handler: delivery comes on a later turn";
    loop.runOne();
    EXPECT_EQ(got.size(), 1u);
    loop.runAll();
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
}

TEST(MainThreadInbox, DroppingTheInboxDropsWhatWaits) {
    ManualLoop loop;
    int delivered = 0;
    auto inbox = MainThreadInbox<int>::create(loop, [&](int&) { ++delivered; });
    inbox->put(1);
    inbox->put(2);
    inbox->discardIf([](const int& item) { return item == 2; });
    EXPECT_EQ(inbox->waiting(), 1u);
    inbox.reset();
    loop.runAll();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace kestrel::platform::serial
