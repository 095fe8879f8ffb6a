#pragma once
// One received block as a reply record, and whether it is one whole frame: the start
// byte in front, the end byte at the end, and a length byte that counts every byte.

#include <cstdint>
#include <vector>

#include "protocol/function.h"

namespace kestrel::protocol {

// One element per byte, in order, each the byte in decimal ("0" to "255").
ReplyRecord replyRecordOf(const std::vector<std::uint8_t>& block);

// The tests are made in this order and stop at the first that fails, so a record of
// one element never has its length element read.
bool isWholeFrame(const ReplyRecord& record);

}  // namespace kestrel::protocol
