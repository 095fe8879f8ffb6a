/*
 * Decides which item a read reply belongs to and what text its value shows. Both work on the
 * record's decimal strings and change no state.
 */
#include "protocol/reply_reading.h"

#include "protocol/item_value.h"
#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"

namespace kestrel::protocol {

int readReplyItem(const ReplyRecord& record, const std::optional<std::string>& marker) {
    if (record.size() <= 3) return 0;
    const std::string& number = record[3];
    for (int n = item::FirstSetting; n <= item::LastSetting; ++n) {
        // Settings go first, so an element of 1 to 15 wins over any marker.
        if (number == std::to_string(n)) return n;
    }
    // The first status item that the element or the marker names, in item order.
    for (int n = item::FirstStatus; n <= item::Last; ++n) {
        const std::string text = std::to_string(n);
        // With element "18" and marker "16" the result is 16, since the lower number is tried
        // first.
        if (number == text || marker == text) return n;
    }
    return 0;
}

std::string readReplyValueText(int number, const ReplyRecord& record) {
    if (record.size() <= 5) return {};
    const std::string& low = record[5];
    const auto byte = [](const std::string& element) { return static_cast<std::uint8_t>(leadingInt32(element) & 0xFF); };
    if (isSixteenBitItem(number) || number == item::CalibrationAngle) {
        return std::to_string(readReplyValue(number, byte(record[4]), byte(low)));
    }
    // Other items show the element's text unchanged, without parsing it.
    return low;
}

}  // namespace kestrel::protocol
