#pragma once
// Loading a snapshot into the editor's fifteen setting fields, as if the user had
// typed each value: the typed settings go through the editor's entry check (which
// the entry point hands in, as the editor sits above this layer). Nothing is sent;
// the user writes the settings with the write-all command.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/view.h"
#include "protocol/settings_snapshot.h"

namespace kestrel::app {

// The editor's check of a typed setting field (its identifier and the field).
using SettingEntryCheck = std::function<void(const std::string& identifier, platform::View& field)>;
void setSettingEntryCheck(SettingEntryCheck check);

// A setting whose loaded value is not the value last read from the servo.
struct SettingDifference {
    int item;
    std::int32_t servo;
    std::int32_t snapshot;
};

// Puts the snapshot's values into the setting fields and returns the settings that
// now differ from what was last read from the servo, in item order.
std::vector<SettingDifference> loadIntoFields(const protocol::SettingsSnapshot& snapshot);

// The differences as one text for the user: "Same as the servo." or a line per setting.
std::string describeDifferences(const std::vector<SettingDifference>& differences);

}  // namespace kestrel::app
