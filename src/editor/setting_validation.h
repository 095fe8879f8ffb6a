#pragma once
// Checking what the user types into the twelve numeric setting fields: only allowed
// characters and a value inside the setting's range. A refused entry is announced in
// an alert and the field goes back to the text last read from the servo.

#include <cstdint>
#include <string>

#include "platform/view.h"
#include "protocol/setting_bounds.h"

namespace kestrel::editor {

// The table of the twelve typed settings lives with the protocol, where saved
// snapshots are checked against the same bounds.
using protocol::SettingBounds;
using protocol::settingBoundsFor;
using protocol::settingBoundsForItem;

// Whether the check accepts `text`, without alert or log line.
bool settingTextAccepted(const std::string& text, std::int32_t minvalue, std::int32_t maxvalue,
                         const std::string& cal);

// The check result: "" when accepted, "condition error" when refused (the range
// alert has then been shown).
std::string checkValue(const std::string& text, std::int32_t minvalue, std::int32_t maxvalue,
                       const std::string& cal);

// The action of a setting field: checks its text and restores the last-read text
// when the entry is refused. Fields that are not in the table are left alone.
void settingEntered(const std::string& identifier, platform::View& field);

}  // namespace kestrel::editor
