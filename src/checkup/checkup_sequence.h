#pragma once
// The check-up as a state machine that knows nothing of ports, threads or clocks: the
// caller asks what to do next, does it, and reports the answer, giving the time in
// seconds on any steady clock each time. The CLI drives it with its synchronous
// client, the window with the application's link; both run the same sequence.
//
// Stages: read the settings and the live values; sweep the step positions, polling
// the position (and now and then the live values) until each one reaches the band
// and comes to rest (two equal readings), or its time-out passes; hold the last
// position for the set time; read the live values once more for the status after.
//
// The caller's loop:
//   for (;;) {
//       Action a = sequence.next(now);
//       ReadSettings -> read items 1..20, then settingsRead(values, now) or missed(now)
//       ReadLive     -> read items 16..20, then liveRead(values, now) or missed(now)
//       Move         -> send the move to a.position (no answer is awaited)
//       ReadPosition -> read the position, then positionRead(position, now) or missed(now)
//       Wait         -> come back at a.until (calling earlier only returns the Wait again)
//       Finished     -> stop: record().outcome says how it ended
//   }
// cancel() stops it at the user's word, linkLost() when the port goes away.

#include <chrono>
#include <string>
#include <vector>

#include "checkup/checkup_plan.h"
#include "checkup/checkup_record.h"

namespace kestrel::checkup {

struct Action {
    enum class Kind { ReadSettings, ReadLive, Move, ReadPosition, Wait, Finished };
    Kind kind = Kind::Finished;
    int position = 0;   // Move: the target
    double until = 0;   // Wait: when to call next() again
};

enum class Stage { Settings, Sweep, Hold, Final, Done };

class CheckupSequence {
public:
    // How many requests in a row may go unanswered before the run ends as NoAnswer.
    static constexpr int kMaxMissedInARow = 3;

    // `started` is the wall-clock time recorded. A plan with a planProblem() throws
    // std::invalid_argument: check it first.
    CheckupSequence(const CheckupPlan& plan, std::chrono::sys_seconds started);

    Action next(double now);

    void settingsRead(const ItemValues& values, double now);
    void liveRead(const LiveValues& values, double now);
    void positionRead(int position, double now);
    // The request of the last read action was not answered in time.
    void missed(double now);
    // Nothing more is sent: next() returns Finished from now on, and the servo stays
    // where it is (no release, no move back). Answers that still come are ignored.
    void cancel();
    // The link to the servo is gone (the port was pulled): the run ends as NoAnswer.
    void linkLost();

    Stage stage() const { return stage_; }
    // 0..1 over the whole run.
    double progress() const;
    // The current step in words: "Reading the settings", "Step 2 of 5: moving to 356",
    // "Holding 824: 3 s left", "Reading the status", "Finished", "Cancelled".
    std::string stepText() const;
    // The sweep step under way (0-based), or the number of steps once the sweep is over.
    int stepIndex() const { return stepIndex_; }
    int stepCount() const { return static_cast<int>(targets_.size()); }
    bool finished() const { return stage_ == Stage::Done; }

    const CheckupRecord& record() const { return record_; }

private:
    enum class Pending { None, Settings, Live, Position };

    double sinceStart(double now) const { return now - origin_; }
    void startStep(double now);
    void finishStep(double now);
    void startHold(double now);
    void finish(Outcome outcome);
    Action poll(double now);
    Action request(Pending what, Action::Kind kind);
    void noteLive(const LiveValues& values, double t);
    std::optional<int> currentTarget() const;

    CheckupPlan plan_;
    std::vector<int> targets_;
    CheckupRecord record_;
    Stage stage_ = Stage::Settings;
    Pending pending_ = Pending::None;
    bool started_ = false;
    double origin_ = 0;          // caller's clock at the first next()
    int stepIndex_ = 0;
    bool moveSent_ = false;
    // Scheduling runs on the caller's clock as given, so that a Wait's time compares
    // equal to the `now` the caller comes back with.
    double nextPollAt_ = 0;
    double nextLiveAt_ = 0;
    double holdEndsAt_ = 0;
    int missedInARow_ = 0;
    double lastTime_ = 0;        // the latest time seen, seconds since start
    double finalProgress_ = 0;
};

}  // namespace kestrel::checkup
