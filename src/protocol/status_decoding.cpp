#include "protocol/status_decoding.h"

#include <fmt/format.h>

#include "platform/text_format.h"

namespace kestrel::protocol {

using platform::localized;

namespace {

void addBit(StatusBitList& out, int byte, int mask, const char* key) {
    if (out.list.empty()) out.list = kStatusListSeparator;
    ++out.count;
    platform::logAs(platform::LogDetail::Byte, "StrToChar={}", byte & mask);
    if (!key) {
        --out.count;  // a bit that is reported nowhere
        return;
    }
    out.list += fmt::format("{}. {}\n", out.count, localized(key));
}

}  // namespace

StatusBitList statusErrorList(int byte) {
    static const char* const keys[8] = {"StatusErrorMsg0", "StatusErrorMsg1", "StatusErrorMsg2",
                                        "StatusErrorMsg3", nullptr,           "StatusErrorMsg5",
                                        "StatusErrorMsg6", "StatusErrorMsg7"};
    StatusBitList out;
    for (int bit = 0; bit < 8; ++bit) {
        const int mask = 1 << bit;
        platform::logAs(platform::LogDetail::Byte, "bit={:x},{:x}", mask, byte & mask);
        if (byte & mask) addBit(out, byte, mask, keys[bit]);
    }
    return out;
}

StatusBitList statusDetailList(int byte, bool torquePolicyZero) {
    const char* const keys[4] = {"StatusDetailMsg4", "StatusDetailMsg5",
                                 torquePolicyZero ? "StatusDetailMsg60" : "StatusDetailMsg61",
                                 "StatusDetailMsg7"};
    StatusBitList out;
    for (int bit = 4; bit < 8; ++bit) {
        const int mask = 1 << bit;
        platform::logAs(platform::LogDetail::Byte, "bit={:x}", mask);
        if (byte & mask) addBit(out, byte, mask, keys[bit - 4]);
    }
    return out;
}

}  // namespace kestrel::protocol
