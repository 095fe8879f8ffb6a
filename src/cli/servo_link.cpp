/*
 * Carries one command frame at a time to the MCU and turns the blocks that come back into one
 * answer or a failure. The port's callbacks only set flags and queue blocks; the waiting methods
 * run the loop until those flags or blocks settle the matter. SendCMDtoMCU empties the shared
 * command buffer into the port, then awaitReply runs awaitReplyFor, which lets takeAnswer sift the
 * queue. Trouble with the port is remembered, so it also fails later waits.
 */
#include "cli/servo_link.h"

#include <unistd.h>

#include <fmt/format.h>

#include "cli/exit_status.h"
#include "platform/serial/port_holders.h"
#include "platform/text_format.h"
#include "protocol/block_cutter.h"
#include "protocol/error_messages.h"
#include "protocol/mcu_contract.h"
#include "protocol/reply_frame.h"
#include "protocol/reply_layout.h"
#include "state/shared_state.h"

namespace kestrel::cli {

namespace {

// How long the port may take to report that it is open.
constexpr std::chrono::milliseconds kOpenTime{2000};
// How long a failed write waits for the reader to tell whether the device went away.
constexpr std::chrono::milliseconds kGoneNoticeTime{100};

}  // namespace

ServoLink::ServoLink(const std::string& name, const std::string& path, std::chrono::milliseconds timeout)
    : name_(name), path_(path), timeout_(timeout) {
    port_ = platform::serial::PosixSerialPort::create(name, path, loop_, protocol::blockCutterFactory());
    port_->setBaudRate(protocol::kBaudRate);
    // Must precede open(): opened_ and portError_ are set only by the delegate callbacks, and
    // without them the wait below would run to its deadline.
    port_->setDelegate(this);
    port_->open();
    loop_->runUntil([this] { return opened_ || portError_.has_value(); }, Clock::now() + kOpenTime);
    if (portError_) fail(ExitStatus::PortError, *portError_);
    if (!opened_) fail(ExitStatus::PortError, fmt::format("{} did not open in time", path));
    // Comes last, so that a port that failed to open never becomes the frame sink.
    protocol::setFrameSinkProvider([this]() -> protocol::FrameSink* { return this; });
}

// Unhooks the sink provider and the delegate first, since both hold a plain pointer to this
// object; the closing itself is then no longer reported here.
ServoLink::~ServoLink() {
    protocol::setFrameSinkProvider({});
    port_->setDelegate(nullptr);
    port_->closeQuietly();
}

void ServoLink::SendCMDtoMCU() {
    const bool written = port_->sendData(state::SerialCMD.data(), state::SerialCMD.size());
    // Cleared before the result is looked at, so a failed write leaves no old bytes for the next
    // command either.
    state::SerialCMD.fill(0);
    if (!written) {
        // The port says why through its error callback; when the device is gone, the
        // reader reports that too, and it is the better reason to give.
        loop_->runUntil([this] { return gone_; }, Clock::now() + kGoneNoticeTime);
        failOnPortTrouble();
        fail(ExitStatus::PortError, fmt::format("cannot write to {}", name_));
    }
}

void ServoLink::failOnPortTrouble() const {
    if (gone_) fail(ExitStatus::PortError, fmt::format("{} went away (unplugged?)", name_));
    if (portError_) fail(ExitStatus::PortError, *portError_);
}

// Each block leaves the queue before it is examined, so it is judged once. Awaiting code 7 with
// replies 5, 7, 9 queued drops 5, returns 7 and leaves 9 for the next call.
std::optional<protocol::ReplyRecord> ServoLink::takeAnswer(std::uint8_t code) {
    while (!blocks_.empty()) {
        const std::vector<std::uint8_t> block = std::move(blocks_.front());
        blocks_.pop_front();
        // The notice is a lone byte and not a frame, so it is recognised before the whole-frame
        // test can drop it.
        if (block.size() == 1 && block[0] == protocol::kNotConnectedNotice) {
            fail(ExitStatus::ServoCount, platform::localized("Not_connect") +
                                             ": the controller reports that no servo is connected");
        }
        if (!protocol::isWholeFrame(block) || block.size() <= protocol::kFrameCodeIndex) continue;
        const protocol::ReplyRecord record = protocol::replyRecordOf(block);
        const std::string& replyCode = record[protocol::kFrameCodeIndex];
        if (record.size() < protocol::requiredReplyElements(replyCode)) continue;  // too short to read
        // Tested before the awaited code: an error reply ends the wait whichever command it
        // belongs to. Reading element 3 relies on the length check above.
        if (replyCode == std::to_string(protocol::command::ErrorMessage)) {
            fail(ExitStatus::ServoError, "the controller reports: " + protocol::mcuErrorMessage(record[3]));
        }
        if (replyCode == std::to_string(code)) return record;
    }
    return std::nullopt;
}

std::optional<protocol::ReplyRecord> ServoLink::awaitReplyFor(std::uint8_t code, std::chrono::milliseconds timeout) {
    std::optional<protocol::ReplyRecord> answer;
    loop_->runUntil(
        [&] {
            // Port trouble goes before queued blocks: once the port has failed, an answer still in
            // the queue is not returned.
            failOnPortTrouble();
            answer = takeAnswer(code);
            return answer.has_value();
        },
        Clock::now() + timeout);
    return answer;
}

protocol::ReplyRecord ServoLink::awaitReply(std::uint8_t code) {
    if (auto answer = awaitReplyFor(code, timeout_)) return *answer;
    failNoAnswer(code);
}

void ServoLink::failNoAnswer(std::uint8_t code) const {
    // The port may have failed by the deadline, and that explains the silence better than a
    // time-out does.
    failOnPortTrouble();
    std::string text =
        fmt::format("no answer from the controller on {} within {} ms (command {:02X})", name_, timeout_.count(), code);
    const std::string notice = platform::serial::silentLineNotice(path_, "/proc", static_cast<int>(::getpid())).shown;
    fail(ExitStatus::Timeout, notice.empty() ? text : text + ". " + notice);
}

}  // namespace kestrel::cli
