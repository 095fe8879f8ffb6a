/*
 * Copies a snapshot's values into the setting fields and collects the settings whose loaded value
 * differs from the servo's last reading. The list that loadIntoFields returns is what
 * describeDifferences turns into text. The entry check is state shared by the whole file, so it
 * has to be set before a load for the typed fields to be checked.
 */
#include "app/snapshot_fields.h"

#include <fmt/format.h>

#include "app/servo_readings.h"
#include "platform/text_format.h"
#include "protocol/parameter_map.h"
#include "protocol/setting_bounds.h"
#include "state/shared_state.h"

namespace kestrel::app {

namespace {

SettingEntryCheck entryCheck;

// The identifier of a typed setting's field, or nullptr for a policy choice.
const char* typedIdentifier(int item) {
    const protocol::SettingBounds* row = protocol::settingBoundsForItem(item);
    return row ? row->identifier : nullptr;
}

}  // namespace

void setSettingEntryCheck(SettingEntryCheck check) { entryCheck = std::move(check); }

std::vector<SettingDifference> loadIntoFields(const protocol::SettingsSnapshot& snapshot) {
    std::vector<SettingDifference> differences;
    for (int item = 1; item <= protocol::kSnapshotSettingCount; ++item) {
        const std::int32_t value = snapshot.setting(item);
        if (auto* field = state::ObjectDictionaryArray.find(protocol::parameterItem(item)->fieldKey)) {
            field->setText(std::to_string(value));
            // Runs after setText, so the check sees the new text. A policy choice has no bounds
            // row and so no identifier, and calling an empty std::function would throw; both cases
            // are skipped.
            if (const char* identifier = typedIdentifier(item); identifier && entryCheck) entryCheck(identifier, *field);
        }
        // A setting with no reading is left out of the differences, even though its field has been
        // filled.
        const auto servo = settingLastRead(item);
        if (servo && *servo != value) differences.push_back({item, *servo, value});
    }
    return differences;
}

std::string describeDifferences(const std::vector<SettingDifference>& differences) {
    if (differences.empty()) return platform::localized("snapshot_same_as_servo");
    std::string text = platform::localized("snapshot_differs_from_servo");
    for (const auto& difference : differences) {
        const std::string label = platform::localized(protocol::parameterItem(difference.item)->labelKey);
        text += fmt::format("\n{}: {} \u2192 {}", label, difference.servo, difference.snapshot);
    }
    return text;
}

}  // namespace kestrel::app
