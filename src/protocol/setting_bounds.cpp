#include "protocol/setting_bounds.h"

#include "protocol/mcu_contract.h"

namespace kestrel::protocol {

namespace {

constexpr SettingBounds kSettings[] = {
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

}  // namespace

std::span<const SettingBounds> settingBoundsTable() { return kSettings; }

const SettingBounds* settingBoundsFor(const std::string& identifier) {
    for (const auto& row : kSettings) {
        if (identifier == row.identifier) return &row;
    }
    return nullptr;
}

const SettingBounds* settingBoundsForItem(int item) {
    for (const auto& row : kSettings) {
        if (row.item == item) return &row;
    }
    return nullptr;
}

int policyChoiceCount(int item) {
    switch (item) {
        case item::ReplyPolicy: return 3;
        case item::AlarmLedPolicy: return 2;
        case item::TorquePolicy: return 2;
        default: return 0;
    }
}

}  // namespace kestrel::protocol
