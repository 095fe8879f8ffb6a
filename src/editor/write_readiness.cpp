/*
 * Tests the text of each setting field in turn and collects the numbers of those that fail, so an
 * empty list means no field stands in the way; the alert turns such a list into labels.
 */
#include "editor/write_readiness.h"

#include <cctype>
#include <string>

#include "editor/setting_validation.h"
#include "platform/alert.h"
#include "platform/text_format.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

namespace kestrel::editor {

using platform::localized;

namespace {

// Compares text, not numbers: with "30" stored, "030" does not match and must pass the bounds
// check instead. An item with no key or no stored reading never matches.
bool readFromServo(const protocol::ParameterItem& item, const std::string& text) {
    if (!item.lastReadKey) return false;
    const auto lastRead = state::textFieldValue.find(item.lastReadKey);
    return lastRead != state::textFieldValue.end() && lastRead->second == text;
}

bool holdsValue(int number) {
    const protocol::ParameterItem* item = protocol::parameterItem(number);
    const platform::View* field = state::ObjectDictionaryArray.find(item->fieldKey);
    if (!field) return false;
    const std::string text = field->text();
    // Must precede the policy test below, which reads the first character.
    if (text.empty()) return false;
    // Items without a bounds row are judged by their first character alone: "1 x" passes, "x 1"
    // fails.
    if (const SettingBounds* row = settingBoundsForItem(number)) {
        // What the servo reported stands even where it lies outside what may be typed.
        return readFromServo(*item, text) || settingTextAccepted(text, row->minvalue, row->maxvalue, row->cal);
    }
    // A policy choice begins with the register value it stands for.
    return std::isdigit(static_cast<unsigned char>(text.front())) != 0;
}

}  // namespace

std::vector<int> settingsWithoutValue() {
    std::vector<int> items;
    for (int number = protocol::item::FirstSetting; number <= protocol::item::LastSetting; ++number) {
        if (!holdsValue(number)) items.push_back(number);
    }
    return items;
}

void showWriteRefusedAlert(const std::vector<int>& items) {
    std::string names;
    for (int number : items) {
        // The separator goes before every label but the first, giving "a, b".
        if (!names.empty()) names += ", ";
        names += localized(protocol::parameterItem(number)->labelKey);
    }
    platform::logf("Write refused, no value: {}", names);
    platform::services().alerts->runModal(
        {localized("Error"), localized("Write_needs_every_setting") + names, {localized("Confirm")}});
}

}  // namespace kestrel::editor
