// Ordered main-thread delivery: one item per turn, in order, never inside the
// consumer, never while the main thread is busy.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iterator>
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
    // Locked because a producer thread can post while the test's thread takes tasks.
    void post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    bool runOne() {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return false;
            // Moved out under the lock but run after it is released: a task may post or run the
            // loop again, and locking this mutex twice on one thread is not allowed.
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        return true;
    }
    void runAll() {
        // Goes on until the queue is empty, so tasks posted by running tasks are run too.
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
    // After the join only this thread touches the inbox and `got`, so the checks need no lock.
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
        // Records how many consumer calls are active at once; a hand-over from the nested loop
        // would make it 2.
        deepest = std::max(deepest, depth);
        got.push_back(item);
        loop.runAll();  // a handler that spins a nested event loop
        --depth;
    });
    for (int i = 0; i < 5; ++i) inbox->put(i);
    // The nested runAll() may use up turns while the consumer is still active, so the items behind
    // it must still get a turn afterwards.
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
        // Uses up the turns posted so far while the gate is closed. The items must survive that
        // and be delivered once the scope ends.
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
    // Takes out a waiting item by its value and leaves the other one in place.
    inbox->discardIf([](const int& item) { return item == 2; });
    EXPECT_EQ(inbox->waiting(), 1u);
    // Turns already posted are still in the loop and run below, where they must find nothing to
    // deliver.
    inbox.reset();
    loop.runAll();
    EXPECT_EQ(delivered, 0);
}

// A block as the serial port queues it: whole frames may go only when nothing else
// can, line noise goes first, control events never.
struct Parcel {
    int id = 0;
    std::size_t bytes = 0;
    // The default is the class that is dropped first, so frames and control events have to name
    // theirs.
    Shedding shedding = Shedding::First;
};

// Allows 8 items and 100 bytes, whichever is reached first. The callback keeps the pointer, so the
// vector must outlive the inbox; the tests declare it first for that reason.
InboxBound<Parcel> smallBound(std::vector<DropEpisode>* episodes) {
    InboxBound<Parcel> bound;
    bound.maxItems = 8;
    bound.maxBytes = 100;
    bound.bytesOf = [](const Parcel& parcel) { return parcel.bytes; };
    bound.shedding = [](const Parcel& parcel) { return parcel.shedding; };
    bound.episodeEnded = [episodes](const DropEpisode& episode) { episodes->push_back(episode); };
    return bound;
}

TEST(MainThreadInbox, BehindABusyMainThreadStaysBoundedAndKeepsTheFrames) {
    ManualLoop loop;
    std::vector<int> got;
    std::vector<DropEpisode> episodes;
    auto inbox = MainThreadInbox<Parcel>::create(loop, [&](Parcel& parcel) { got.push_back(parcel.id); },
                                                 smallBound(&episodes));
    std::size_t noiseBytes = 0;
    {
        MainThreadGate::BusyScope modal;  // the no-servo alert is open
        // Five frames (0, 2000, ... 8000) among 9995 noise blocks. The frames take five of the
        // eight places, and eight noise blocks are only 80 bytes, so here the item limit is the
        // one that bites.
        for (int i = 0; i < 10000; ++i) {
            if (i % 2000 == 0) {
                inbox->put({i, 7, Shedding::Last});  // a whole frame
            } else {
                inbox->put({i, 10, Shedding::First});  // noise
                noiseBytes += 10;
            }
            // Checked after each put, since a check at the end would miss a limit that was
            // exceeded for a while.
            ASSERT_LE(inbox->waiting(), 8u);
            ASSERT_LE(inbox->waitingBytes(), 100u);
        }
        loop.runAll();
        EXPECT_TRUE(got.empty());
        EXPECT_TRUE(episodes.empty()) << "the episode lasts until the inbox has caught up";
    }
    loop.runAll();
    std::vector<int> frames;
    std::copy_if(got.begin(), got.end(), std::back_inserter(frames), [](int id) { return id % 2000 == 0; });
    EXPECT_EQ(frames, (std::vector<int>{0, 2000, 4000, 6000, 8000})) << "every frame, in order";
    // The noise that survived keeps its order too, not only the frames.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    ASSERT_EQ(episodes.size(), 1u) << "one report per episode";
    // Each noise block is 10 bytes and no frame was lost, so noise put in minus noise delivered
    // must equal the bytes reported as dropped.
    const std::size_t deliveredNoise = (got.size() - frames.size()) * 10;
    EXPECT_EQ(episodes[0].bytes, noiseBytes - deliveredNoise);
    EXPECT_EQ(inbox->droppedBytes(), episodes[0].bytes);
    EXPECT_LE(inbox->deepest(), 8u);
}

TEST(MainThreadInbox, ShedsFramesOnlyWhenNoNoiseIsLeftAndNeverControlEvents) {
    ManualLoop loop;
    std::vector<int> got;
    std::vector<DropEpisode> episodes;
    auto inbox = MainThreadInbox<Parcel>::create(loop, [&](Parcel& parcel) { got.push_back(parcel.id); },
                                                 smallBound(&episodes));
    {
        MainThreadGate::BusyScope modal;
        // Eight frames fill the item limit at only 40 bytes. With no noise to drop, the 12 later
        // ones are lost, 60 bytes, and those already waiting stay.
        for (int i = 0; i < 20; ++i) inbox->put({i, 5, Shedding::Last});
        // Comes in as a ninth item: a control event is taken even when the inbox is full, and no
        // frame makes way for it.
        inbox->put({100, 0, Shedding::Never});  // the device was removed
    }
    loop.runAll();
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 100}));
    ASSERT_EQ(episodes.size(), 1u);
    EXPECT_EQ(episodes[0].items, 12u);
    EXPECT_EQ(episodes[0].bytes, 60u);

    // A later episode is reported on its own.
    {
        MainThreadGate::BusyScope modal;
        // Nine one-byte blocks are one more than the eight places, so this episode drops a single
        // item.
        for (int i = 0; i < 9; ++i) inbox->put({200 + i, 1, Shedding::First});
    }
    loop.runAll();
    ASSERT_EQ(episodes.size(), 2u);
    EXPECT_EQ(episodes[1].items, 1u);
    // The inbox total runs across episodes, 12 + 1, whereas each report covers its own.
    EXPECT_EQ(inbox->droppedItems(), 13u);

    // A frame that exactly fills the byte bound still fits; one byte more does not.
    got.clear();
    {
        MainThreadGate::BusyScope modal;
        inbox->put({300, 60, Shedding::Last});
        inbox->put({301, 40, Shedding::Last});
        // 60 + 40 is exactly 100 and fits; this byte would make 101, so it is dropped although
        // only two items wait.
        inbox->put({302, 1, Shedding::Last});
    }
    loop.runAll();
    EXPECT_EQ(got, (std::vector<int>{300, 301}));
}

}  // namespace
}  // namespace kestrel::platform::serial
