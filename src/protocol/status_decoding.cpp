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

// The message of a status bit's key, with its English.
platform::Message bitMessage(const std::string& key) {
    using platform::message;
    if (key == "StatusErrorMsg0") return message("StatusErrorMsg0", "Supply voltage outside the allowed range");
    if (key == "StatusErrorMsg1") return message("StatusErrorMsg1", "Target position outside the allowed range");
    if (key == "StatusErrorMsg2") return message("StatusErrorMsg2", "Temperature above the maximum temperature");
    if (key == "StatusErrorMsg3") return message("StatusErrorMsg3", "Invalid command packet");
    if (key == "StatusErrorMsg5") return message("StatusErrorMsg5", "Load above the maximum load (overload)");
    if (key == "StatusErrorMsg6") return message("StatusErrorMsg6", "Motor driver fault");
    if (key == "StatusErrorMsg7") return message("StatusErrorMsg7", "Settings memory error");
    if (key == "StatusDetailMsg4") return message("StatusDetailMsg4", "Servo is moving");
    if (key == "StatusDetailMsg5") return message("StatusDetailMsg5", "Servo has reached its target position");
    if (key == "StatusDetailMsg60") return message("StatusDetailMsg60", "Torque on; shut-down on over-limit is disabled");
    if (key == "StatusDetailMsg61") {
        return message("StatusDetailMsg61", "Torque on; the servo shuts down when a limit is exceeded");
    }
    return message("StatusDetailMsg7", "Servo has shut down after an over-limit condition");
}

}  // namespace

std::vector<platform::Message> statusErrorMessages(int byte) {
    std::vector<platform::Message> messages;
    for (int bit = 0; bit < 8; ++bit) {
        if ((byte & (1 << bit)) && kErrorKeys[bit]) messages.push_back(bitMessage(kErrorKeys[bit]));
    }
    return messages;
}

std::vector<platform::Message> statusDetailMessages(int byte, bool torquePolicyZero) {
    const auto keys = detailKeys(torquePolicyZero);
    std::vector<platform::Message> messages;
    for (int bit = 4; bit < 8; ++bit) {
        if (byte & (1 << bit)) messages.push_back(bitMessage(keys[static_cast<std::size_t>(bit - 4)]));
    }
    return messages;
}

StatusBitList statusErrorList(int byte) {
    StatusBitList out;
    for (int bit = 0; bit < 8; ++bit) {
        const int mask = 1 << bit;
        platform::logAs(platform::LogDetail::Byte, "bit={:x},{:x}", mask, byte & mask);
        if (byte & mask) addBit(out, byte, mask, kErrorKeys[bit]);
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
