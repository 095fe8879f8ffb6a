/*
 * Keeps the settings last read from the servo in one table shared by all callers. A reply must be
 * noted after the decoder has updated its field, because the value is taken from the field's text
 * and not from the record. A set is handed out only when no entry is empty.
 */
#include "app/servo_readings.h"

#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "protocol/reply_reading.h"
#include "state/shared_state.h"

namespace kestrel::app {

namespace {

// Item n sits at index n - 1, so item 15 is at 14.
std::array<std::optional<std::int32_t>, 15> readings;

}  // namespace

void noteSettingRead(const std::vector<std::string>& record, const std::optional<std::string>& decoderResult) {
    if (decoderResult != "Read Servo Setting Value Success" || record.size() < 4 ||
        record[protocol::kFrameCodeIndex] != std::to_string(protocol::command::ReadSetting))
        return;
    // The decoder's own reading of which item the reply is; only settings are kept.
    const int item = protocol::readReplyItem(record, std::nullopt);
    if (item < protocol::item::FirstSetting || item > protocol::item::LastSetting) return;
    const auto* field = state::ObjectDictionaryArray.find(protocol::parameterItem(item)->fieldKey);
    if (!field) return;
    // Keeps values of an earlier chain out of the new set: if this one stops after item 7, items 8
    // to 15 stay empty and no full set is given.
    if (item == 1) readings.fill(std::nullopt);
    readings[static_cast<std::size_t>(item - 1)] = protocol::leadingInt32(field->text());
}

void forgetSettingsRead() { readings.fill(std::nullopt); }

std::optional<SettingValues> settingsAsLastRead() {
    SettingValues values{};
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (!readings[i]) return std::nullopt;
        values[i] = *readings[i];
    }
    return values;
}

std::optional<std::int32_t> settingLastRead(int item) {
    if (item < 1 || item > 15) return std::nullopt;
    return readings[static_cast<std::size_t>(item - 1)];
}

}  // namespace kestrel::app
