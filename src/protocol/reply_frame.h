#pragma once
// One received block as a reply record, and whether it is one whole frame.

#include <cstdint>
#include <vector>

#include "protocol/function.h"

namespace kestrel::protocol {

// One element per byte, in order, each the byte in decimal ("0" to "255").
ReplyRecord replyRecordOf(const std::vector<std::uint8_t>& block);

// Whether the block is one whole frame: the start byte in front, the end byte at the
// end, and a length byte that counts every byte. The tests are made in this order and
// stop at the first that fails, so a block of one byte never has its length read.
bool isWholeFrame(const std::vector<std::uint8_t>& block);

}  // namespace kestrel::protocol
