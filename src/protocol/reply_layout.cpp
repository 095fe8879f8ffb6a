#include "protocol/reply_layout.h"

#include "protocol/mcu_contract.h"

namespace kestrel::protocol {

std::size_t requiredReplyElements(const std::string& code) {
    // Replies that read element 3 (and 4, 5) need the bytes up to there and the end byte.
    if (code == "144") return kReplyLengthInit;       // FF 05 90 n FE
    if (code == "145") return kReplyLengthRead;       // FF 07 91 item hi lo FE
    if (code == "146") return 5;                      // element 3: the item written
    if (code == "151") return kReplyLengthPosition;   // FF 06 97 hi lo FE
    if (code == "249") return kReplyLengthError;      // FF 05 F9 e FE
    if (code == "148" || code == "149" || code == "150") return kLengthNoParameter;
    return 0;
}

}  // namespace kestrel::protocol
