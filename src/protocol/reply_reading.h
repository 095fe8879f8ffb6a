#pragma once
// Reading a reply record the way the decoder reads it: which item a read reply is
// taken as, the text its value shows, and the message of an MCU error code. The
// decoder acts on these; the packet log describes frames with the same answers.

#include <optional>
#include <string>

#include "protocol/function.h"

namespace kestrel::protocol {

// The item (1..20) a read reply (code 0x91, at least 7 elements) is taken as, given
// the read-chain marker before the reply: a setting by its element 3, a status item
// by its element 3 or by the marker. 0 when it matches nothing.
int readReplyItem(const ReplyRecord& record, const std::optional<std::string>& marker);

// The text the item's field shows for the reply (element 4 high, element 5 low);
// for the status bytes (items 16 and 17) the byte itself in decimal.
std::string readReplyValueText(int item, const ReplyRecord& record);

}  // namespace kestrel::protocol
