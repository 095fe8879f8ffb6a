/*
 * Turns raw servo frames into a kind and a short phrase for the packet log. A frame's code byte
 * picks the phrase, and lengths are checked before the bytes behind it are read, so a cut-off
 * frame gets a general phrase instead. Values sent in write frames are kept in WrittenValues,
 * which has to see the frame before its acknowledgement arrives; what it finds is handed to
 * describeReceived as `ackValue`. For received blocks the kind and the words come from two
 * parallel switches that have to agree.
 */
#include "monitor/frame_words.h"

#include <fmt/format.h>

#include "platform/text_format.h"
#include "protocol/error_messages.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "protocol/reply_reading.h"

namespace kestrel::monitor {
namespace {

namespace cmd = protocol::command;

// High byte first: bytes 2 and 0 give 2 * 256 + 0 = 512. Nothing is checked here, so the caller
// makes sure that `high + 1` is inside the block.
int word16(const std::vector<std::uint8_t>& bytes, std::size_t high) { return bytes[high] * 256 + bytes[high + 1]; }

// The value a write frame carries, as the servo will read it back.
int writtenValue(const std::vector<std::uint8_t>& frame) {
    // This item is one signed byte, at index 5: 251 reads as -5. As a word it would come out as a
    // large positive number.
    if (frame[3] == protocol::item::CalibrationAngle) return static_cast<std::int8_t>(frame[5]);
    return word16(frame, 4);
}

// The reply reader takes its bytes as decimal strings, so 0xff goes in as "255". Positions stay
// the same as in the block.
protocol::ReplyRecord recordOf(const std::vector<std::uint8_t>& bytes) {
    protocol::ReplyRecord record;
    for (std::uint8_t byte : bytes) record.push_back(std::to_string(byte));
    return record;
}

std::string bytesCount(std::size_t n) { return fmt::format("{} byte{}", n, n == 1 ? "" : "s"); }

FrameWords detectionWords(std::uint8_t count) {
    if (count == protocol::kNoServo) return {EntryKind::Reply, "detection: no servo"};
    if (count == protocol::kOneServo) return {EntryKind::Reply, "detection: 1 servo"};
    if (count == protocol::kTwoOrMoreServos) return {EntryKind::Reply, "detection: 2 or more servos"};
    // A count the contract doesn't name is shown as it came, so the log doesn't hide it.
    return {EntryKind::Reply, fmt::format("detection: count {} (not understood)", count)};
}

}  // namespace

// An item number the table doesn't hold gives an empty caption.
std::string itemCaption(int item) {
    const auto* entry = protocol::parameterItem(item);
    return entry ? platform::localized(entry->labelKey) : std::string();
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Two digits and a space for each byte; the first has no space, so five bytes fill 14 of the
    // 15 places.
    text.reserve(bytes.size() * 3);
    for (std::uint8_t byte : bytes) text += fmt::format("{}{:02x}", text.empty() ? "" : " ", byte);
    return text;
}

void WrittenValues::noteSent(const std::vector<std::uint8_t>& frame) {
    // Seven bytes cover every index writtenValue reads. A frame whose length byte claims more than
    // is there is not noted.
    if (frame.size() < 7 || frame[2] != cmd::WriteSetting || frame[1] > frame.size()) return;
    // Item numbers from 16 up have no slot and are passed over. A later write to the same item
    // replaces the value.
    if (frame[3] < written_.size()) written_[frame[3]] = writtenValue(frame);
}

std::optional<int> WrittenValues::forAcknowledgement(const std::vector<std::uint8_t>& block) const {
    if (block.size() < 5 || block[0] != protocol::kFrameStart || block[2] != cmd::WriteSetting) return std::nullopt;
    // Empty when the item was never written. Reading leaves the value in place, so a repeated
    // acknowledgement finds it again.
    return block[3] < written_.size() ? written_[block[3]] : std::nullopt;
}

FrameWords describeSent(const std::vector<std::uint8_t>& frame) {
    // Four bytes are enough for the length, the code and byte 3; branches that need more check
    // again and break to the bare command code at the end.
    if (frame.size() < 4) return {EntryKind::Command, "frame too short"};
    const std::uint8_t code = frame[protocol::kFrameCodeIndex];
    const bool full = frame.size() >= frame[protocol::kFrameLengthIndex];
    switch (code) {
        case cmd::InitServo: return {EntryKind::Command, "detect servos"};
        case cmd::ReadSetting:
            if (frame.size() < 5) break;
            return {EntryKind::Command, fmt::format("read item {} {}", frame[3], itemCaption(frame[3]))};
        case cmd::WriteSetting: {
            if (frame.size() < 7 || !full) break;
            const int value = writtenValue(frame);
            return {EntryKind::Command, fmt::format("write item {} = {}", frame[3], value)};
        }
        case cmd::ReleaseServo: return {EntryKind::Command, "release torque"};
        case cmd::RebootServo: return {EntryKind::Command, "reboot"};
        case cmd::ResetServo: return {EntryKind::Command, "factory reset"};
        case cmd::SetPosition:
            if (frame.size() < 6) break;
            return {EntryKind::Command, fmt::format("set position {}", word16(frame, 3))};
        case cmd::ReadPosition: return {EntryKind::Command, "read position"};
        case cmd::ErrorMessage:
            if (frame.size() < 5) break;
            return {EntryKind::Command, fmt::format("error message {}", frame[3])};
        default: break;
    }
    return {EntryKind::Command, fmt::format("command {:#04x}", code)};
}

namespace {

std::string receivedWords(const std::vector<std::uint8_t>& block, bool wholeFrame, int readItem, bool handled,
                          std::optional<int> ackValue) {
    // Tested before `wholeFrame`, as in receivedKind, so that this lone byte is not worded as
    // noise.
    if (block.size() == 1 && block[0] == protocol::kNotConnectedNotice) {
        return "not connected: no servo on the bus";
    }
    if (!wholeFrame) {
        // Only while replies are taken does a start byte make a broken frame; otherwise the block
        // is worded as noise. The kind is Noise in both cases.
        if (!block.empty() && block[0] == protocol::kFrameStart && handled) {
            return fmt::format("broken frame: {}, the read chain starts again", bytesCount(block.size()));
        }
        return "noise: " + bytesCount(block.size());
    }
    const std::string ignored = handled ? "" : " (ignored: connection cancelled)";
    // A whole frame is taken to reach at least the code byte: this index is not checked.
    const std::uint8_t code = block[protocol::kFrameCodeIndex];
    const std::size_t n = block.size();
    switch (code) {
        case cmd::InitServo:
            if (n < 5) break;
            return detectionWords(block[3]).words + ignored;
        case cmd::ReadSetting: {
            if (n < 7) break;
            const protocol::ReplyRecord record = recordOf(block);
            // Above 0, the decoder's item is named, not the block's own byte 3. At 0 no item
            // matched, and below 0 the reply was dropped, so byte 3 is all there is to name it by.
            if (readItem > 0) {
                return fmt::format("reply item {} = {}{}", readItem, protocol::readReplyValueText(readItem, record),
                                   ignored);
            }
            if (readItem == 0) return fmt::format("reply item {} matches no item", block[3]);
            const int item = block[3];
            const std::string value = protocol::readReplyValueText(item, record);
            return fmt::format("reply item {} = {} ({})", item, value,
                               handled ? "dropped: the dial is dragged" : "ignored: connection cancelled");
        }
        case cmd::WriteSetting: {
            if (n < 5) break;
            const std::uint8_t item = block[3];
            if (ackValue) return fmt::format("write item {} = {} ack{}", item, *ackValue, ignored);
            return fmt::format("write item {} ack{}", item, ignored);
        }
        case cmd::RebootServo: return "reboot done" + ignored;
        case cmd::ResetServo: return "factory reset done" + ignored;
        case cmd::SetPosition: return "set position ack" + ignored;
        case cmd::ReadPosition:
            if (n < 6) break;
            return fmt::format("position {}{}", word16(block, 3), ignored);
        case cmd::ErrorMessage:
            if (n < 5) break;
            return fmt::format("error {}: {}{}", block[3], protocol::mcuErrorMessage(std::to_string(block[3])),
                               ignored);
        default: return fmt::format("unknown reply {:#04x}", code);
    }
    // Reached only by the breaks above, when a known code came with too few bytes.
    return fmt::format("reply {:#04x} too short: {}", code, bytesCount(n));
}

}  // namespace


// The length limits repeat those in receivedWords: change both together, or a row's kind will
// contradict its words. An unknown code still counts as a Reply.
EntryKind receivedKind(const std::vector<std::uint8_t>& block, bool wholeFrame, int readItem) {
    if (block.size() == 1 && block[0] == protocol::kNotConnectedNotice) return EntryKind::Error;
    if (!wholeFrame) return EntryKind::Noise;
    const std::size_t n = block.size();
    switch (block[protocol::kFrameCodeIndex]) {
        case cmd::InitServo:
        case cmd::WriteSetting: return n < 5 ? EntryKind::Error : EntryKind::Reply;
        case cmd::ReadSetting: return n < 7 || readItem == 0 ? EntryKind::Error : EntryKind::Reply;
        case cmd::ReadPosition: return n < 6 ? EntryKind::Error : EntryKind::Reply;
        case cmd::ErrorMessage: return EntryKind::Error;
        default: return EntryKind::Reply;
    }
}

FrameWords describeReceived(const std::vector<std::uint8_t>& block, bool wholeFrame, int readItem, bool handled,
                            std::optional<int> ackValue) {
    return {receivedKind(block, wholeFrame, readItem), receivedWords(block, wholeFrame, readItem, handled, ackValue)};
}

}  // namespace kestrel::monitor
