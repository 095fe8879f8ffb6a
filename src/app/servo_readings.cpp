#include "app/servo_readings.h"

#include "protocol/leading_integer.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

namespace kestrel::app {

namespace {

std::array<std::optional<std::int32_t>, 15> readings;

// "1".."15" as the item number; 0 for anything else.
int settingItemOf(const std::string& element) {
    for (int item = 1; item <= 15; ++item) {
        if (element == std::to_string(item)) return item;
    }
    return 0;
}

}  // namespace

void noteSettingRead(const std::vector<std::string>& record, const std::optional<std::string>& decoderResult) {
    if (decoderResult != "Read Servo Setting Value Success" || record.size() < 4 || record[2] != "145") return;
    const int item = settingItemOf(record[3]);
    if (item == 0) return;
    const auto* field = state::ObjectDictionaryArray.find(protocol::parameterItem(item)->fieldKey);
    if (!field) return;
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
