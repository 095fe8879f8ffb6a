/*
 * Turns the servo's two status bytes into text, in two forms built from the same bit tables. The
 * message functions return key and English for each reported bit, while the list functions build
 * one localized, numbered string through addBit and log the bits as they go. The tables are
 * indexed by bit, so their order must follow the bit numbers.
 */
#include "protocol/status_decoding.h"

#include <fmt/format.h>

#include <array>

#include "platform/text_format.h"

namespace kestrel::protocol {

using platform::localized;

namespace {

// Appends one set bit to the list. The number comes from the running count and not from the bit,
// so byte 0x22 lists bit 1 as "1." and bit 5 as "2.".
void addBit(StatusBitList& out, int byte, int mask, const char* key) {
    if (out.list.empty()) out.list = kStatusListSeparator;
    ++out.count;
    platform::logAs(platform::LogDetail::Byte, "StrToChar={}", byte & mask);
    if (!key) {
        // Taking the count back keeps the numbering without gaps: with byte 0x32, bit 4 uses up no
        // number and bit 5 is still "2.".
        --out.count;  // a bit that is reported nowhere
        return;
    }
    out.list += fmt::format("{}. {}\n", out.count, localized(key));
}

// A status bit's message: its strings-table key and its English.
struct BitText {
    const char* key;
    const char* english;
};

// The status error bits 0..7; bit 4 is reported nowhere.
constexpr BitText kErrorBits[8] = {
    {"StatusErrorMsg0", "Supply voltage outside the allowed range"},
    {"StatusErrorMsg1", "Target position outside the allowed range"},
    {"StatusErrorMsg2", "Temperature above the maximum temperature"},
    {"StatusErrorMsg3", "Invalid command packet"},
    {nullptr, nullptr},
    {"StatusErrorMsg5", "Load above the maximum load (overload)"},
    {"StatusErrorMsg6", "Motor driver fault"},
    {"StatusErrorMsg7", "Settings memory error"},
};

// The status detail bits 4..7.
std::array<BitText, 4> detailBits(bool torquePolicyZero) {
    // Entry 0 is bit 4, so callers index with bit - 4. The array is built on each call because the
    // text of bit 6 depends on the flag.
    return {BitText{"StatusDetailMsg4", "Servo is moving"},
            BitText{"StatusDetailMsg5", "Servo has reached its target position"},
            torquePolicyZero ? BitText{"StatusDetailMsg60", "Torque on; shut-down on over-limit is disabled"}
                             : BitText{"StatusDetailMsg61", "Torque on; the servo shuts down when a limit is exceeded"},
            BitText{"StatusDetailMsg7", "Servo has shut down after an over-limit condition"}};
}

platform::Message bitMessage(const BitText& bit) { return platform::message(bit.key, bit.english); }

}  // namespace

std::vector<platform::Message> statusErrorMessages(int byte) {
    std::vector<platform::Message> messages;
    for (int bit = 0; bit < 8; ++bit) {
        // The key test passes over bit 4, whose null pointers must not reach bitMessage.
        if ((byte & (1 << bit)) && kErrorBits[bit].key) messages.push_back(bitMessage(kErrorBits[bit]));
    }
    return messages;
}

std::vector<platform::Message> statusDetailMessages(int byte, bool torquePolicyZero) {
    const auto bits = detailBits(torquePolicyZero);
    std::vector<platform::Message> messages;
    for (int bit = 4; bit < 8; ++bit) {
        // No key test is needed, as detailBits fills all four entries.
        if (byte & (1 << bit)) messages.push_back(bitMessage(bits[static_cast<std::size_t>(bit - 4)]));
    }
    return messages;
}

StatusBitList statusErrorList(int byte) {
    StatusBitList out;
    for (int bit = 0; bit < 8; ++bit) {
        const int mask = 1 << bit;
        platform::logAs(platform::LogDetail::Byte, "bit={:x},{:x}", mask, byte & mask);
        // A null key is passed on as it is; addBit deals with it.
        if (byte & mask) addBit(out, byte, mask, kErrorBits[bit].key);
    }
    return out;
}

StatusBitList statusDetailList(int byte, bool torquePolicyZero) {
    const auto bits = detailBits(torquePolicyZero);
    StatusBitList out;
    // Bits 0 to 3 are neither listed nor logged: byte 0x0F gives a count of 0 and an empty list.
    for (int bit = 4; bit < 8; ++bit) {
        const int mask = 1 << bit;
        platform::logAs(platform::LogDetail::Byte, "bit={:x}", mask);
        if (byte & mask) addBit(out, byte, mask, bits[static_cast<std::size_t>(bit - 4)].key);
    }
    return out;
}

}  // namespace kestrel::protocol
