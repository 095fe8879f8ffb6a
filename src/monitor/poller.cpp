/*
 * Runs a poll as a small state machine driven from two sides: tick() starts polls and gives up
 * late ones, while blockTakenIn() carries the poll on as replies arrive. stage_ goes from Idle to
 * Status, then to Position, by way of PositionDue when the state word is taken, and back to Idle.
 * frameSent() and blockTakenIn() also note the chains, bursts and user frames seen on the link,
 * which conditions() turns into the snapshot that decidePoll() judges.
 */
#include "monitor/poller.h"

#include "app/connection_position_read.h"

#include <algorithm>
#include "protocol/function.h"
#include "protocol/mcu_contract.h"
#include "state/shared_state.h"

namespace kestrel::monitor {
namespace {

namespace cmd = protocol::command;
namespace item = protocol::item;

bool isPollRead(const std::vector<std::uint8_t>& frame) {
    return frame.size() >= 5 && frame[2] == cmd::ReadSetting && frame[3] >= item::FirstStatus && frame[3] <= item::Last;
}

// A request waits in the state word: a position reply now would overwrite it.
bool stateWordTaken() { return state::ToolbarFlag && !state::ToolbarFlag->empty(); }

}  // namespace

Poller::Poller(std::function<double()> clockSeconds, OutsideConditions outside)
    : clock_(std::move(clockSeconds)), outside_(std::move(outside)) {
    samples_.reserveAll();
}

// Starts from what outside_ reports, then overwrites the fields the poller tracks itself.
// chainRunning_ and burstRunning_ count only while fresh, so a lost reply cannot hold the line for
// good.
LineConditions Poller::conditions() const {
    LineConditions line = outside_ ? outside_() : LineConditions{};
    const double now = clock_();
    line.chainRunning = (chainRunning_ && now - chainSeenAt_ < kChainStall) ||
                        app::connectionPositionRead().chainRunning();
    line.burstRunning = burstRunning_ && now - burstSeenAt_ < kBurstStall;
    line.userCommandPending = now - userFrameAt_ < kUserCommandSettle;
    line.stateWordPending = stateWordTaken();
    line.pollOutstanding = stage_ != Stage::Idle;
    line.pollTimedOut = line.pollOutstanding && now - pollSentAt_ >= kPollTimeout;
    return line;
}

// Leaves pollSentAt_ alone, so the status reads and the position read share one kPollTimeout.
void Poller::sendPositionRead() {
    stage_ = Stage::Position;
    if (!protocol::FunctionCMD) return;
    sendingPoll_ = true;
    protocol::FunctionCMD->ReadServoPosition();
    sendingPoll_ = false;
}

PollDecision Poller::tick() {
    if (stage_ == Stage::PositionDue && !stateWordTaken()) sendPositionRead();
    PollDecision decision = decidePoll(conditions());
    // A timer tick that comes a little early still counts as on time.
    constexpr double kEarly = 0.002;
    if (decision.send && untilDue() > kEarly) decision.send = false;
    // At 0.3 s a missed poll is already past the default 0.2 s period, so on a free line the next
    // one goes in this same tick; with a period of 0.5 s the miss is counted and the send waits.
    if (decision.missed) {
        ++pollsMissed_;
        stage_ = Stage::Idle;
    }
    if (decision.send && protocol::FunctionCMD) {
        stage_ = Stage::Status;
        pollSentAt_ = clock_();
        // A fresh sample keeps the values of an abandoned poll out of this one.
        current_ = Sample{};
        ++pollsSent_;
        sendingPoll_ = true;
        protocol::FunctionCMD->ReadMotorParameter(item::StatusError);
        sendingPoll_ = false;
    }
    return decision;
}

double Poller::untilDue() const { return std::max(0.0, pollSentAt_ + period_ - clock_()); }

// With a poll sent at 10.0 and a period of 0.2, a call at 10.05 gives 0.25 while a reply is
// pending (time-out at 10.3) and 0.15 once the poll has ended.
double Poller::secondsUntilNextTick(double beat) const {
    if (stage_ == Stage::PositionDue) return beat;  // the state word is taken up within a tick
    if (stage_ != Stage::Idle) return std::max(0.0, pollSentAt_ + kPollTimeout - clock_());
    const double due = untilDue();
    if (due > 0) return due;
    const LineConditions line = conditions();
    const bool heldForLong = !line.servoFound || line.alertOpen || line.confirmationOpen || line.typingPosition ||
                             line.dragging || line.lineHeld;
    return heldForLong ? period_ : beat;
}

void Poller::frameSent(const std::vector<std::uint8_t>& frame, bool) {
    if (frame.size() < 4) return;
    const double now = clock_();
    // The poll's own frames: the read of item 16 it sends, the decoder's reads of 17
    // to 20 that follow its replies, and its position read.
    const bool pollsOwn = sendingPoll_ || (stage_ == Stage::Status && isPollRead(frame));
    if (pollsOwn) return;

    userFrameAt_ = now;
    const std::uint8_t code = frame[2];
    // Reading the first setting opens a chain and a setting write opens a burst; blockTakenIn()
    // closes each at its last item.
    if (code == cmd::ReadSetting && frame.size() >= 5 && frame[3] == item::FirstSetting) {
        chainRunning_ = true;
        chainSeenAt_ = now;
    } else if (code == cmd::WriteSetting) {
        burstRunning_ = true;
        burstSeenAt_ = now;
    }
}

void Poller::blockTakenIn(const app::ReceivedBlock& block) {
    const double now = clock_();
    const auto& bytes = block.bytes;
    if (!block.handled || !block.wholeFrame || bytes.size() < 4) return;
    const std::uint8_t code = bytes[2];

    if (code == cmd::ReadSetting && block.readItem > 0) {
        if (chainRunning_) {
            chainSeenAt_ = now;
            if (block.readItem == item::Last) chainRunning_ = false;
        }
        if (stage_ == Stage::Status && bytes.size() >= 7) {
            const int low = bytes[5];
            switch (block.readItem) {
                case item::StatusError: current_.error = low; break;
                case item::StatusDetail: current_.detail = low; break;
                case item::PresentVoltage: current_.voltage = low; break;
                case item::PresentTemperature: current_.temperature = low; break;
                case item::PresentLoad:
                    current_.load = low;
                    if (block.endedConnectionChain) {
                        stage_ = Stage::Position;  // that read is on its way already
                    } else if (stateWordTaken()) {
                        stage_ = Stage::PositionDue;
                    } else {
                        sendPositionRead();
                    }
                    break;
                default: break;
            }
        }
    } else if (code == cmd::WriteSetting && burstRunning_) {
        burstSeenAt_ = now;
        if (bytes[3] == item::LastSetting) burstRunning_ = false;
    } else if (code == cmd::ErrorMessage) {
        // A failed command ends whatever it belonged to.
        burstRunning_ = false;
        // An error reply during a poll counts against the poll, whichever command drew it.
        if (stage_ != Stage::Idle) {
            ++pollsMissed_;
            stage_ = Stage::Idle;
            if (onPollEnded) onPollEnded();
        }
    } else if (code == cmd::ReadPosition && stage_ == Stage::Position && bytes.size() >= 6) {
        // High byte first: 3 and 232 give 3 * 256 + 232 = 1000.
        current_.position = bytes[3] * 256 + bytes[4];
        current_.seconds = now;
        // Idle is set before the callbacks run, so one that calls secondsUntilNextTick() gets the
        // wait for the next poll, not for the time-out.
        stage_ = Stage::Idle;
        ++pollsAnswered_;
        samples_.push(current_);
        if (onSample) onSample(current_);
        if (onPollEnded) onPollEnded();
    }
}

// Drops the poll without counting it as missed. Counts, samples and pollSentAt_ stay, so the
// period still runs from the last poll after a reconnect.
void Poller::lineGone() {
    stage_ = Stage::Idle;
    chainRunning_ = false;
    burstRunning_ = false;
}

void Poller::portClosed(const std::string&) { lineGone(); }
void Poller::portRemoved(const std::string&) { lineGone(); }

}  // namespace kestrel::monitor
