/*
 * Carries a check-up out over the servo link. tick() asks the sequence for its next action and
 * sends the move or read; blockTakenIn() hands the replies back to the sequence and calls tick()
 * again once nothing is awaited. One read at most is open at a time, tracked by awaiting_, and a
 * read that cannot go yet waits in due_. The polls are held from start() until end(), through
 * which every ending passes, and untilNextTick() tells the caller when tick() is due.
 */
#include "checkup_ui/checkup_driver.h"

#include <algorithm>

#include "platform/text_format.h"
#include "protocol/function.h"
#include "protocol/item_value.h"
#include "protocol/mcu_contract.h"

namespace kestrel::checkup_ui {
namespace {

namespace cmd = protocol::command;
namespace item = protocol::item;

// Item 1 is bit 0 and item 20 is bit 19, so a 32-bit mask has room for items up to 32.
constexpr unsigned bitOf(int number) { return 1u << static_cast<unsigned>(number - 1); }

// Every item from `first` through `last` came in.
bool allSeen(unsigned seen, int first, int last) {
    for (int number = first; number <= last; ++number) {
        if (!(seen & bitOf(number))) return false;
    }
    return true;
}

EndReason reasonOf(checkup::Outcome outcome) {
    switch (outcome) {
        case checkup::Outcome::Completed: return EndReason::Completed;
        case checkup::Outcome::Cancelled: return EndReason::Cancelled;
        case checkup::Outcome::NoAnswer: return EndReason::NoAnswer;
        case checkup::Outcome::Running: break;
    }
    return EndReason::None;
}

}  // namespace

const char* endReasonName(EndReason reason) {
    switch (reason) {
        case EndReason::Completed: return "completed";
        case EndReason::Cancelled: return "cancelled";
        case EndReason::NoAnswer: return "no answer";
        case EndReason::PortGone: return "port gone";
        case EndReason::ServoGone: return "servo gone";
        case EndReason::None: break;
    }
    return "running";
}

CheckupDriver::CheckupDriver(std::function<double()> clockSeconds, std::function<monitor::LineConditions()> line,
                             std::function<void(bool)> holdPolls)
    : clock_(std::move(clockSeconds)), line_(std::move(line)), holdPolls_(std::move(holdPolls)) {
    app::addLinkObserver(this);
}

// The polls' holder is not told: at the program's end it may be gone already, and a
// driver only goes away with the program.
CheckupDriver::~CheckupDriver() { app::removeLinkObserver(this); }

StartRefusal CheckupDriver::start(const checkup::CheckupPlan& plan, std::chrono::sys_seconds started) {
    // Every refusal comes before the first change of state, so a refused start leaves the previous
    // run's sequence and end reason in place.
    if (running()) return StartRefusal::AlreadyRunning;
    if (checkup::planProblem(plan)) return StartRefusal::BadPlan;
    const monitor::LineConditions line = line_();
    if (!line.servoFound) return StartRefusal::NoServo;
    if (line.chainRunning) return StartRefusal::ChainRunning;
    if (line.burstRunning) return StartRefusal::BurstRunning;

    sequence_ = std::make_unique<checkup::CheckupSequence>(plan, started);
    endReason_ = EndReason::None;
    begun_ = false;
    due_.reset();
    wakeAt_ = 0;
    awaiting_ = Awaiting::None;
    if (holdPolls_) holdPolls_(true);
    platform::logf("Check-up started: positions {}..{} in {} steps, hold {} s", plan.low, plan.high, plan.steps,
                   plan.holdSeconds);
    changed();
    // The first action goes out at once if the line is free; otherwise begun_ stays false and
    // later ticks try again.
    tick();
    return StartRefusal::None;
}

void CheckupDriver::cancel() {
    if (running()) end(EndReason::Cancelled);
}

void CheckupDriver::tick() {
    if (!running()) return;
    const double now = clock_();
    const monitor::LineConditions line = line_();
    if (!line.servoFound) return end(EndReason::ServoGone);
    if (!begun_) {
        // A poll already on the line is answered (or given up) before the first
        // request goes, so that the two never interleave.
        if (line.pollOutstanding && !line.pollTimedOut) return;
        begun_ = true;
        begunAt_ = now;
    }
    if (awaiting_ != Awaiting::None) {
        // The time runs from the latest answer, not from the request: takeReadReply() moves it on
        // with each item, so a long chain of replies does not time out as a whole.
        if (now - lastAnswerAt_ < kReplyTimeout) return;
        awaiting_ = Awaiting::None;
        sequence_->missed(now);
        changed();
        if (endedBySequence()) return;
    }
    // A read held back earlier goes out before the sequence is asked for anything more, so no
    // action is skipped.
    if (due_) {
        if (sendRead(*due_)) due_.reset();
        return;
    }
    if (now < wakeAt_) return;
    // A move is not waited for, so the next action is fetched in the same tick; any other action
    // ends the loop. running() is tested each time because changed() calls out to a listener,
    // which may have cancelled the run.
    while (running()) {
        const checkup::Action action = sequence_->next(now);
        if (action.kind == checkup::Action::Kind::Move) {
            if (protocol::FunctionCMD) protocol::FunctionCMD->SetServoPosition(action.position);
            changed();
            continue;
        }
        act(action);
        break;
    }
    endedBySequence();
}

void CheckupDriver::act(const checkup::Action& action) {
    using Kind = checkup::Action::Kind;
    switch (action.kind) {
        case Kind::Wait: wakeAt_ = action.until; break;
        case Kind::Finished: end(reasonOf(sequence_->record().outcome)); break;
        case Kind::ReadSettings:
        case Kind::ReadLive:
        case Kind::ReadPosition:
            if (!sendRead(action)) due_ = action;
            break;
        case Kind::Move: break;  // sent by tick()
    }
}

// False means that nothing was sent and no state was changed; the caller then keeps the action in
// due_ for a later tick.
bool CheckupDriver::sendRead(const checkup::Action& action) {
    using Kind = checkup::Action::Kind;
    // The position reply writes the state word: while a request still waits there for
    // the editor, the read waits too (as the monitor's position read does).
    if (action.kind == Kind::ReadPosition && line_().stateWordPending) return false;
    // The waiting state is set up before the request goes out, so that it is ready for the first
    // reply.
    awaiting_ = action.kind == Kind::ReadSettings ? Awaiting::Settings
                : action.kind == Kind::ReadLive   ? Awaiting::Live
                                                  : Awaiting::Position;
    itemsSeen_ = 0;
    lastAnswerAt_ = clock_();
    if (!protocol::FunctionCMD) return true;  // nothing answers: the time-out counts it missed
    switch (awaiting_) {
        // The decoder's own chain carries a read of item 1 on through item 20, and
        // one of item 16 through item 20.
        case Awaiting::Settings: protocol::FunctionCMD->ReadMotorParameter(item::FirstSetting); break;
        case Awaiting::Live: protocol::FunctionCMD->ReadMotorParameter(item::StatusError); break;
        case Awaiting::Position: protocol::FunctionCMD->ReadServoPosition(); break;
        case Awaiting::None: break;
    }
    return true;
}

// Seconds until tick() has something to do, or none when no run is on. A held-back start or read
// has no known time, so it is tried again every kRetry; an overdue time gives 0, not a negative
// number.
std::optional<double> CheckupDriver::untilNextTick() const {
    if (!running()) return std::nullopt;
    if (!begun_ || due_) return kRetry;
    const double now = clock_();
    if (awaiting_ != Awaiting::None) return std::max(0.0, lastAnswerAt_ + kReplyTimeout - now);
    return std::max(0.0, wakeAt_ - now);
}

void CheckupDriver::blockTakenIn(const app::ReceivedBlock& block) {
    if (!running() || !begun_ || !block.handled) return;
    const auto& bytes = block.bytes;
    // The notice is a single byte, so it has to be recognised before the test below turns away
    // everything shorter than 4 bytes.
    if (bytes.size() == 1 && bytes[0] == protocol::kNotConnectedNotice) return end(EndReason::ServoGone);
    if (!block.wholeFrame || bytes.size() < 4 || awaiting_ == Awaiting::None) return;

    const double now = clock_();
    const std::uint8_t code = bytes[protocol::kFrameCodeIndex];
    if (code == cmd::ReadSetting && block.readItem > 0 && bytes.size() >= protocol::kReplyLengthRead) {
        takeReadReply(block.readItem, protocol::readReplyValue(block.readItem, bytes[4], bytes[5]));
    } else if (code == cmd::ReadPosition && awaiting_ == Awaiting::Position &&
               bytes.size() >= protocol::kReplyLengthPosition) {
        awaiting_ = Awaiting::None;
        // The high byte comes first: bytes 2 and 10 make 2 * 256 + 10 = 522.
        sequence_->positionRead(bytes[3] * 256 + bytes[4], now);
    } else if (code == cmd::ErrorMessage) {
        // The servo refused the request: it counts as not answered.
        awaiting_ = Awaiting::None;
        sequence_->missed(now);
    } else {
        return;
    }
    changed();
    // In the middle of a chain of items awaiting_ is still set, so no new request is sent between
    // its replies.
    if (!endedBySequence() && awaiting_ == Awaiting::None) tick();
}

void CheckupDriver::takeReadReply(int number, std::int32_t value) {
    const double now = clock_();
    const bool settings = awaiting_ == Awaiting::Settings;
    const int first = settings ? item::FirstSetting : item::StatusError;
    // Replies to nobody's question are ignored: any item during a position read, and items before
    // the first one asked for, such as settings during a live read.
    if (awaiting_ == Awaiting::Position || number < first) return;
    items_[static_cast<std::size_t>(number - 1)] = value;
    itemsSeen_ |= bitOf(number);
    lastAnswerAt_ = now;
    // Only the last item closes the read; the ones before it are just stored.
    if (number != item::Last) return;

    awaiting_ = Awaiting::None;
    // items_ is not cleared between reads, so a reply lost on the way would leave an old value in
    // its place. The mask shows such a gap, and the whole read then counts as missed.
    if (!allSeen(itemsSeen_, first, item::Last)) {
        sequence_->missed(now);
    } else if (settings) {
        sequence_->settingsRead(items_, now);
    } else {
        sequence_->liveRead(checkup::liveValuesOf(items_), now);
    }
}

void CheckupDriver::portClosed(const std::string&) {
    if (running()) end(EndReason::PortGone);
}

void CheckupDriver::portRemoved(const std::string&) {
    if (running()) end(EndReason::PortGone);
}

void CheckupDriver::end(EndReason reason) {
    // A sequence that finished by itself keeps its outcome. One still under way is told why it
    // stops, and everything but a cancel counts as a lost link.
    if (sequence_ && !sequence_->finished()) {
        if (reason == EndReason::Cancelled) {
            sequence_->cancel();
        } else {
            sequence_->linkLost();
        }
    }
    awaiting_ = Awaiting::None;
    due_.reset();
    // Set before changed(), so that a listener already sees how the run ended.
    endReason_ = reason;
    if (holdPolls_) holdPolls_(false);
    platform::logf("Check-up ended: {}", endReasonName(reason));
    changed();
}

bool CheckupDriver::endedBySequence() {
    if (!sequence_ || !sequence_->finished()) return false;
    // act() may have ended the run already in the same tick; the test keeps end() from running
    // twice.
    if (endReason_ == EndReason::None) end(reasonOf(sequence_->record().outcome));
    return true;
}

void CheckupDriver::changed() const {
    if (onChanged) onChanged();
}

}  // namespace kestrel::checkup_ui
