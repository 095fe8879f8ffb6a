#pragma once
// Hands fast-changing texts to their widgets at most once per period. While the live
// monitor polls, the TX and RX lines and the live readings change more than a hundred
// times a second; each change would lay its text out and ask for a paint pass of its
// own, though the eye follows a text at 15 to 20 changes a second at most. A change
// after a quiet period is handed over at once; a change within the period is held,
// the latest one per view, and every held change goes over together once the period
// has ended, in the next turn of the event loop (at most a period later), so one
// paint pass shows them all.

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace kestrel::platform {

class TextPacer {
public:
    static constexpr std::chrono::milliseconds kPeriod{60};

    // The main thread's pacer.
    static TextPacer& instance();

    // Runs `handOver` now if nothing was handed over within the period; else holds it,
    // in place of any change held for the same `owner`, until the period ends.
    void submit(const void* owner, std::function<void()> handOver);
    // Drops what is held for `owner` (a view that goes away).
    void forget(const void* owner);
    // Hands every held change over now.
    void flush();
    bool holding() const { return !held_.empty(); }

private:
    void handOverAtPeriodEnd();

    std::vector<std::pair<const void*, std::function<void()>>> held_;
    std::chrono::steady_clock::time_point lastHandOver_{};
};

}  // namespace kestrel::platform
