#include "protocol/reply_frame.h"

#include <string>

#include "protocol/leading_integer.h"

namespace kestrel::protocol {

ReplyRecord replyRecordOf(const std::vector<std::uint8_t>& block) {
    ReplyRecord record;
    record.reserve(block.size());
    for (std::uint8_t byte : block) record.push_back(std::to_string(byte));
    return record;
}

bool isWholeFrame(const ReplyRecord& record) {
    if (record.empty() || record.front() != "255") return false;
    if (record.back() != "254") return false;
    return leadingInt64(record[1]) == static_cast<std::int64_t>(record.size());
}

}  // namespace kestrel::protocol
