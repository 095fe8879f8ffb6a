/*
 * Turns received bytes into the decimal text record the decoder works on, and tests whether a
 * block is exactly one frame.
 */
#include "protocol/reply_frame.h"

#include <string>

#include "protocol/mcu_contract.h"

namespace kestrel::protocol {

ReplyRecord replyRecordOf(const std::vector<std::uint8_t>& block) {
    ReplyRecord record;
    record.reserve(block.size());
    for (std::uint8_t byte : block) record.push_back(std::to_string(byte));
    return record;
}

bool isWholeFrame(const std::vector<std::uint8_t>& block) {
    if (block.empty() || block.front() != kFrameStart) return false;
    if (block.back() != kFrameEnd) return false;
    // One byte cannot equal both markers, so index 1 exists here. FF 05 90 01 FE passes with 5
    // bytes.
    return block[kFrameLengthIndex] == block.size();
}

}  // namespace kestrel::protocol
