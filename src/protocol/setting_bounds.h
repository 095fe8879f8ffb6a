#pragma once
// The ranges a setting may be given: the one table that the editor's entry check and
// kestrel-cli both refuse values by.

#include <cstdint>
#include <span>
#include <string>

namespace kestrel::protocol {

// One numeric setting. Its registry key and last-read key are those of its parameter
// item (parameter_map.h).
struct SettingBounds {
    const char* identifier;   // the editor field's identifier ("sid", "maxtemp", ...)
    int item;
    std::int32_t minvalue;    // inclusive
    std::int32_t maxvalue;    // inclusive
    const char* cal;          // "" when the setting cannot be negative, "true" when it can
};

// The twelve numeric settings, in the editor's order.
std::span<const SettingBounds> settingBoundsTable();

// The row for a field identifier, or nullptr.
const SettingBounds* settingBoundsFor(const std::string& identifier);

// The row for a parameter item, or nullptr (the policies and the status items have none).
const SettingBounds* settingBoundsForItem(int item);

// The three policy settings (items 2, 3 and 4) are chosen from a list whose entry at
// position n stands for the register value n; this is how many entries each offers.
// 0 for any other item.
int policyChoiceCount(int item);

}  // namespace kestrel::protocol
