#pragma once
// Runs a check-up on the program's own link: each action of the sequence goes out
// through the shared command object as the editor's commands do, the replies come
// back through the normal decoder (so the editor's fields update as usual), and this
// observer picks the answers out of them for the sequence. The live monitor's polls
// are held off for the whole run; a run does not start while a connection's read
// chain or the write burst is under way, and a poll still on the line is answered
// first. A port that closes, a servo that goes away or stops answering ends the run.
// No Qt here: the window's timer calls tick() when untilNextTick() says.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/link_observer.h"
#include "checkup/checkup_sequence.h"
#include "monitor/poll_scheduler.h"

namespace kestrel::checkup_ui {

// Why a run ended, beyond what the record's outcome says.
enum class EndReason { None, Completed, Cancelled, NoAnswer, PortGone, ServoGone };
// "completed", "cancelled", ... for the system log.
const char* endReasonName(EndReason reason);

// Why a run could not start now.
enum class StartRefusal { None, NoServo, ChainRunning, BurstRunning, BadPlan, AlreadyRunning };

class CheckupDriver : public app::LinkObserver {
public:
    // Seconds without an answer before a request counts as missed (between the
    // replies of a read chain, too).
    static constexpr double kReplyTimeout = 0.3;
    // How soon to look again while a read waits for the line (a poll still out, the
    // state word not yet taken up by the editor).
    static constexpr double kRetry = 0.01;

    // `clockSeconds`: any steady clock. `line`: the line as the live monitor sees it.
    // `holdPolls`: holds the monitor's polls off (true) and lets them go again.
    CheckupDriver(std::function<double()> clockSeconds, std::function<monitor::LineConditions()> line,
                  std::function<void(bool)> holdPolls);
    ~CheckupDriver() override;

    StartRefusal start(const checkup::CheckupPlan& plan, std::chrono::sys_seconds started);
    // Stops at once: nothing more is sent, and the servo stays where it stands.
    void cancel();
    // Does what the sequence asks next, as far as it can now.
    void tick();
    // Seconds until tick() has something to do; none while only an answer is awaited
    // (the answer calls onChanged) or no run is on.
    std::optional<double> untilNextTick() const;

    bool running() const { return sequence_ && !sequence_->finished(); }
    bool waitingForLine() const { return running() && !begun_; }
    EndReason endReason() const { return endReason_; }
    const checkup::CheckupSequence* sequence() const { return sequence_.get(); }
    // Seconds since the run began (its first action), for a countdown.
    double elapsed() const { return begun_ ? clock_() - begunAt_ : 0; }

    // Called whenever the run moved on (an answer taken, an action done, the end).
    std::function<void()> onChanged;

    void blockTakenIn(const app::ReceivedBlock& block) override;
    void portClosed(const std::string& name) override;
    void portRemoved(const std::string& name) override;

private:
    enum class Awaiting { None, Settings, Live, Position };

    void act(const checkup::Action& action);
    bool sendRead(const checkup::Action& action);
    void takeReadReply(int item, std::int32_t value);
    void end(EndReason reason);
    // The sequence finished by itself (completed, or the servo stopped answering):
    // the run ends with its outcome. True when it has finished.
    bool endedBySequence();
    void changed() const;

    std::function<double()> clock_;
    std::function<monitor::LineConditions()> line_;
    std::function<void(bool)> holdPolls_;
    std::unique_ptr<checkup::CheckupSequence> sequence_;
    EndReason endReason_ = EndReason::None;

    bool begun_ = false;       // the line was free and the first action went
    double begunAt_ = 0;
    std::optional<checkup::Action> due_;  // an action that waits for the line
    double wakeAt_ = 0;        // a Wait's end
    Awaiting awaiting_ = Awaiting::None;
    double lastAnswerAt_ = 0;  // the request went, or its chain's last reply came
    checkup::ItemValues items_{};
    unsigned itemsSeen_ = 0;   // bit i: item i + 1 came in for this request
};

}  // namespace kestrel::checkup_ui
