#pragma once
// The live monitor's poller. One poll is a read of item 16 (the decoder's own chain
// carries it on through item 20) followed by a position read; the replies go through
// the normal decoder, so the editor's fields update as they always do. The poller
// watches the link to know when the line is idle (poll_scheduler.h), gives up a poll
// that is not answered within its time-out, and turns each answered poll into a
// sample. No Qt here: a timer in the window calls tick().

#include <cstdint>
#include <functional>

#include "app/link_observer.h"
#include "monitor/bounded_ring.h"
#include "monitor/poll_scheduler.h"
#include "monitor/sample.h"

namespace kestrel::monitor {

// The conditions the poller cannot see on the link: the servo, the dial, the
// position field, alerts and the confirmation. Filled by the window's glue.
using OutsideConditions = std::function<LineConditions()>;

class Poller : public app::LinkObserver {
public:
    static constexpr double kPollTimeout = 0.3;        // seconds until a poll is missed
    static constexpr double kUserCommandSettle = 0.05;  // the line stays the user's after a frame
    static constexpr double kChainStall = 1.0;          // a chain with no reply this long has stopped
    static constexpr double kBurstStall = 3.0;          // the burst's acknowledgements are over
    static constexpr std::size_t kSampleCapacity = 12'000;  // ten minutes at 20 polls a second

    Poller(std::function<double()> clockSeconds, OutsideConditions outside);

    // Decides and, when the line is free and a poll period has passed since the last
    // poll went, sends the next poll. Returns what was done.
    PollDecision tick();
    void setPeriod(double seconds) { period_ = seconds; }
    // Seconds until the next poll is due (0 when it is due now).
    double untilDue() const;
    // Seconds until tick() has something to decide again, so that the window's timer
    // sleeps in between: the poll under way times out (its replies carry it on until
    // then), the next poll falls due, or, when one is due but the line is held, the
    // line is looked at again: after `beat` while the program's own flows or a user's
    // command hold it, after a poll period while something may hold it for long (no
    // servo, an alert or the confirmation open, the position being typed, the dial
    // dragged, a check-up).
    double secondsUntilNextTick(double beat) const;

    LineConditions conditions() const;
    const BoundedRing<Sample>& samples() const { return samples_; }
    void clearSamples() { samples_.clear(); }
    std::uint64_t pollsSent() const { return pollsSent_; }
    std::uint64_t pollsAnswered() const { return pollsAnswered_; }
    std::uint64_t pollsMissed() const { return pollsMissed_; }
    void resetCounts() { pollsSent_ = pollsAnswered_ = pollsMissed_ = 0; }

    // Called after each answered poll, with its sample.
    std::function<void(const Sample&)> onSample;
    // Called when a poll has ended, answered or refused by the MCU: the next one may
    // be due sooner than the time-out tick() was to look at.
    std::function<void()> onPollEnded;

    void frameSent(const std::vector<std::uint8_t>& frame, bool portOpen) override;
    void blockTakenIn(const app::ReceivedBlock& block) override;
    void portClosed(const std::string& name) override;
    void portRemoved(const std::string& name) override;

private:
    // Status: items 16..20 under way; PositionDue: the position read waits for the
    // state word to be free (its reply writes the word); Position: it is under way.
    enum class Stage { Idle, Status, PositionDue, Position };
    void sendPositionRead();
    void lineGone();

    std::function<double()> clock_;
    OutsideConditions outside_;
    BoundedRing<Sample> samples_{kSampleCapacity};

    Stage stage_ = Stage::Idle;
    bool sendingPoll_ = false;  // the frames going out now are the poll's own
    double pollSentAt_ = -1e9;
    double period_ = 0.2;
    Sample current_;

    bool chainRunning_ = false;
    double chainSeenAt_ = 0;
    bool burstRunning_ = false;
    double burstSeenAt_ = 0;
    double userFrameAt_ = -1e9;

    std::uint64_t pollsSent_ = 0;
    std::uint64_t pollsAnswered_ = 0;
    std::uint64_t pollsMissed_ = 0;
};

}  // namespace kestrel::monitor
