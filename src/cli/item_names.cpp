/*
 * Translates between item numbers and the names users type. itemNamed tries a number first, then
 * the label keys, the corrected spellings and last the editor's field identifiers, so an earlier
 * kind of name wins over a later one.
 */
#include "cli/item_names.h"

#include <charconv>

#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "protocol/setting_bounds.h"

namespace kestrel::cli {

namespace {

// Label keys that carry a misspelling keep it (scripts and saved JSON use them as
// they are); the right spelling names the same item.
constexpr struct {
    const char* name;
    int item;
} kRightSpellings[] = {
    {"max_temperature", protocol::item::MaxTemperature},
};

}  // namespace

std::string itemName(int item) {
    const auto* entry = protocol::parameterItem(item);
    // A number outside the parameter map gives an empty name, not a failure.
    return entry ? entry->labelKey : std::string();
}

std::optional<int> itemNamed(const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Only a text that is a number to its last character counts: "5" is item 5, while "5x" goes on
    // to the names. A number without an item gives nothing at once.
    if (error == std::errc() && end == text.data() + text.size()) {
        if (protocol::parameterItem(number)) return number;
        return std::nullopt;
    }
    for (int item = protocol::item::FirstSetting; item <= protocol::item::Last; ++item) {
        if (text == protocol::parameterItem(item)->labelKey) return item;
    }
    for (const auto& spelling : kRightSpellings) {
        if (text == spelling.name) return spelling.item;
    }
    if (const auto* row = protocol::settingBoundsFor(text)) return row->item;
    return std::nullopt;
}

std::string itemNameList() {
    std::string list;
    for (int item = protocol::item::FirstSetting; item <= protocol::item::Last; ++item) {
        if (!list.empty()) list += ", ";
        list += itemName(item);
    }
    return list;
}

}  // namespace kestrel::cli
