/*
 * Keeps the allowed range of each setting item in two tables, one for typed settings and one for
 * policy choices. Typed rows can be found by identifier or by item number; the range lookup tries
 * them first and then the policy table.
 */
#include "protocol/setting_bounds.h"

namespace kestrel::protocol {
namespace {

// Both limits are inclusive. Item numbers skip from 1 to 5 because items 2 to 4 are in the policy
// table.
constexpr SettingBounds kTypedSettings[] = {
    {"sid", 1, 0, 253, ""},
    {"maxtemp", 5, 0, 253, ""},
    {"minvolt", 6, 0, 253, ""},
    {"maxvolt", 7, 0, 253, ""},
    {"maxload", 8, 0, 512, ""},
    {"kp", 9, 0, 32766, ""},
    {"ki", 10, 0, 32766, ""},
    {"kd", 11, 0, 32766, ""},
    {"overtemp", 12, 0, 255, ""},
    {"overvolt", 13, 0, 255, ""},
    {"overload", 14, 0, 255, ""},
    {"calangle", 15, -20, 20, "true"},
};

// The policy items are chosen, not typed: their choice boxes offer the register
// values 0..2 (reply policy) and 0..1 (alarm LED and torque policy).
constexpr struct {
    int item;
    SettingRange range;
} kPolicySettings[] = {{2, {0, 2}}, {3, {0, 1}}, {4, {0, 1}}};

}  // namespace

// The span points at a static table, so it stays valid for the whole run.
std::span<const SettingBounds> typedSettingBounds() { return kTypedSettings; }

const SettingBounds* settingBoundsFor(const std::string& identifier) {
    for (const auto& row : kTypedSettings) {
        // Compares the text exactly, including case.
        if (identifier == row.identifier) return &row;
    }
    return nullptr;
}

const SettingBounds* settingBoundsForItem(int item) {
    for (const auto& row : kTypedSettings) {
        if (row.item == item) return &row;
    }
    return nullptr;
}

// Item 15 gives -20..20 from the typed table, item 2 gives 0..2 from the policy table, and 16 is
// in neither.
std::optional<SettingRange> settingRange(int item) {
    if (const SettingBounds* row = settingBoundsForItem(item)) return SettingRange{row->minvalue, row->maxvalue};
    for (const auto& row : kPolicySettings) {
        if (row.item == item) return row.range;
    }
    return std::nullopt;
}

}  // namespace kestrel::protocol
