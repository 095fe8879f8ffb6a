#include "editor/setting_validation.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "platform/alert.h"
#include "platform/text_format.h"
#include "protocol/leading_integer.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

namespace kestrel::editor {

using platform::localized;
using platform::logf;

namespace {

void showRangeAlert(std::int32_t minvalue, std::int32_t maxvalue) {
    // The strings-table text is only put in front of the bounds, never used as a format.
    const std::string informative =
        localized("Setting_value_is_out_of_range") + fmt::format("{}~{}", minvalue, maxvalue);
    platform::services().alerts->runModal({localized("Error"), informative, {localized("Confirm")}});
}

// The characters of `text` that a setting may not hold: all but digits, and the
// minus sign where the setting can be negative.
std::string disallowedCharacters(const std::string& text, const std::string& cal) {
    const bool signedAllowed = !cal.empty();
    std::string remainder;
    std::copy_if(text.begin(), text.end(), std::back_inserter(remainder), [signedAllowed](char c) {
        return !((c >= '0' && c <= '9') || (signedAllowed && c == '-'));
    });
    return remainder;
}

bool inBounds(const std::string& text, std::int32_t minvalue, std::int32_t maxvalue) {
    const std::int32_t value = protocol::leadingInt32(text);
    return text.empty() || (value >= minvalue && value <= maxvalue);
}

}  // namespace

bool settingTextAccepted(const std::string& text, std::int32_t minvalue, std::int32_t maxvalue,
                         const std::string& cal) {
    return disallowedCharacters(text, cal).empty() && inBounds(text, minvalue, maxvalue);
}

std::string checkValue(const std::string& text, std::int32_t minvalue, std::int32_t maxvalue,
                       const std::string& cal) {
    const std::string remainder = disallowedCharacters(text, cal);
    platform::logLine(remainder);
    // A wrong character and a value out of range get the same alert.
    if (!remainder.empty() || !inBounds(text, minvalue, maxvalue)) {
        showRangeAlert(minvalue, maxvalue);
        return "condition error";
    }
    return "";
}

void settingEntered(const std::string& identifier, platform::View& field) {
    logf("text.tag={}", identifier);
    const SettingBounds* row = settingBoundsFor(identifier);
    if (!row) return;
    if (checkValue(field.text(), row->minvalue, row->maxvalue, row->cal).empty()) return;
    const auto lastRead = state::textFieldValue.find(protocol::parameterItem(row->item)->lastReadKey);
    field.setText(lastRead == state::textFieldValue.end() ? std::string() : lastRead->second);
}

}  // namespace kestrel::editor
