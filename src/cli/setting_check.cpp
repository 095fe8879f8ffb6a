/*
 * Decides whether a typed value may be written to a setting. checkSetting looks up the item's
 * range, has wholeNumber parse the text, and compares the two; an item without a range is refused
 * as read only before its text is parsed. A refusal carries its reason, an accepted value an empty
 * one.
 */
#include "cli/setting_check.h"

#include <fmt/format.h>

#include <charconv>

#include "cli/item_names.h"
#include "platform/text_format.h"
#include "protocol/mcu_contract.h"
#include "protocol/setting_bounds.h"

namespace kestrel::cli {

namespace {

// The editor's range text: "<Setting_value_is_out_of_range>min~max".
std::string rangeText(const protocol::SettingRange& range) {
    return platform::localized("Setting_value_is_out_of_range") + fmt::format("{}~{}", range.minvalue, range.maxvalue);
}

std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Parsing must use up the whole text: "12x" stops at the x and "+5" at the plus sign, so both
    // are refused. Empty text stops at its end too, hence the separate test.
    if (stop != end || text.empty()) return std::nullopt;
    // Beyond 64 bits is beyond every range: keep the sign.
    if (error == std::errc::result_out_of_range) return text.front() == '-' ? INT64_MIN : INT64_MAX;
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

SettingCheck checkSetting(int item, const std::string& text) {
    const std::string name = itemName(item);
    const auto range = protocol::settingRange(item);
    if (!range) return {std::nullopt, fmt::format("{} is read only", name)};
    const auto value = wholeNumber(text);
    if (!value) return {std::nullopt, fmt::format("{}={}: not a whole number. {}", name, text, rangeText(*range))};
    if (*value < range->minvalue || *value > range->maxvalue) {
        return {std::nullopt, fmt::format("{}={}: {}", name, text, rangeText(*range))};
    }
    // The range is checked on the 64-bit value before this narrowing; 4294967297 cast first would
    // become 1 and could pass.
    return {CheckedSetting{item, static_cast<std::int32_t>(*value)}, ""};
}

}  // namespace kestrel::cli
