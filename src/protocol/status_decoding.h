#pragma once
// The parameter-read reply: value texts by item and the status bit lists.

#include <optional>
#include <string>
#include <vector>

#include "platform/message.h"
#include "protocol/function.h"

namespace kestrel::protocol {

// The separator line that opens a non-empty status bit list.
inline constexpr const char* kStatusListSeparator = "\n---------------------------------------------\n";

struct StatusBitList {
    int count = 0;
    std::string list;  // empty, or the separator and one numbered line per bit
};

// The status error byte (item 16): bits 0..7, bit 4 listed nowhere and not counted.
StatusBitList statusErrorList(int byte);

// The status detail byte (item 17): bits 4..7; the message for bit 6 depends on
// whether the torque policy field shows exactly "0".
StatusBitList statusDetailList(int byte, bool torquePolicyZero);

// The messages of the bits that are set, in bit order, without the numbering and
// the separator of the lists above; with their English, for reports and JSON.
std::vector<platform::Message> statusErrorMessages(int byte);
std::vector<platform::Message> statusDetailMessages(int byte, bool torquePolicyZero);

// Takes in one read reply (code 0x91) and advances the read chain.
std::optional<std::string> takeInReadReply(Function& decoder, const ReplyRecord& record);

}  // namespace kestrel::protocol
