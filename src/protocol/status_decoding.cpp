#include "protocol/status_decoding.h"

#include <fmt/format.h>

#include <array>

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

// Message keys of the status error bits 0..7; bit 4 is reported nowhere.
constexpr const char* kErrorKeys[8] = {"StatusErrorMsg0", "StatusErrorMsg1", "StatusErrorMsg2",
                                       "StatusErrorMsg3", nullptr,           "StatusErrorMsg5",
                                       "StatusErrorMsg6", "StatusErrorMsg7"};

// Message keys of the status detail bits 4..7.
std::array<const char*, 4> detailKeys(bool torquePolicyZero) {
    return {"StatusDetailMsg4", "StatusDetailMsg5", torquePolicyZero ? "StatusDetailMsg60" : "StatusDetailMsg61",
            "StatusDetailMsg7"};
}

}  // namespace

std::vector<std::string> statusErrorMessages(int byte) {
    std::vector<std::string> messages;
    for (int bit = 0; bit < 8; ++bit) {
        if ((byte & (1 << bit)) && kErrorKeys[bit]) messages.push_back(localized(kErrorKeys[bit]));
    }
    return messages;
}

std::vector<std::string> statusDetailMessages(int byte, bool torquePolicyZero) {
    const auto keys = detailKeys(torquePolicyZero);
    std::vector<std::string> messages;
    for (int bit = 4; bit < 8; ++bit) {
        if (byte & (1 << bit)) messages.push_back(localized(keys[static_cast<std::size_t>(bit - 4)]));
    }
    return messages;
}

StatusBitList statusErrorList(int byte) {
    const auto& keys = kErrorKeys;
    StatusBitList out;
    for (int bit = 0; bit < 8; ++bit) {
        const int mask = 1 << bit;
        platform::logAs(platform::LogDetail::Byte, "bit={:x},{:x}", mask, byte & mask);
        if (byte & mask) addBit(out, byte, mask, keys[bit]);
    }
    return out;
}

StatusBitList statusDetailList(int byte, bool torquePolicyZero) {
    const auto keys = detailKeys(torquePolicyZero);
    StatusBitList out;
    for (int bit = 4; bit < 8; ++bit) {
        const int mask = 1 << bit;
        platform::logAs(platform::LogDetail::Byte, "bit={:x}", mask);
        if (byte & mask) addBit(out, byte, mask, keys[static_cast<std::size_t>(bit - 4)]);
    }
    return out;
}

}  // namespace kestrel::protocol
