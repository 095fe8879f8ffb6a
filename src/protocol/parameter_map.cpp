/*
 * Holds the table that ties each item number to its field, caption and last-read keys, and answers
 * lookups by number. The two field key lists are built from the same table, so a key changed there
 * changes in them as well.
 */
#include "protocol/parameter_map.h"

#include <array>

namespace kestrel::protocol {
namespace {

// Rows must stay in item order without gaps, because lookups and key lists go by position, not by
// the number column.
constexpr ParameterItem kItems[] = {
    {1, "sID_value", "sid", "sID"},
    {2, "ACK_value", "ack_policy", nullptr},
    {3, "AlarmLED_value", "alarm_led_policy", nullptr},
    {4, "Torque_value", "torque_policy", nullptr},
    {5, "MaxTemp_value", "max_tempertaure", "maxTemp"},
    {6, "MinVolt_value", "min_voltage", "minVolt"},
    {7, "MaxVolt_value", "max_voltage", "maxVolt"},
    {8, "MaxLoad_value", "max_load", "maxLoad"},
    {9, "Kp_value", "kp", "kp"},
    {10, "Ki_value", "ki", "ki"},
    {11, "Kd_value", "kd", "kd"},
    {12, "OverTemp_value", "over_temperature", "overTemp"},
    {13, "OverVolt_value", "over_voltage", "overVolt"},
    {14, "OverLoad_value", "over_load", "overLoad"},
    {15, "CalibrationAngle_value", "calibration_angle", "calibrationAngle"},
    {16, "StatusError_value", "status_error", nullptr},
    {17, "StatusDetail_value", "status_detail", nullptr},
    {18, "PresentVolt_value", "present_voltage", nullptr},
    {19, "PresentTemp_value", "present_temperature", nullptr},
    {20, "PresentLoad_value", "present_load", nullptr},
};

}  // namespace

// Built at compile time, so the list is ready before any static initializer runs.
constinit const std::array<const char*, 15> kSettingFieldKeys = [] {
    std::array<const char*, 15> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = kItems[i].fieldKey;
    return keys;
}();

constinit const std::array<const char*, 5> kStatusFieldKeys = [] {
    std::array<const char*, 5> keys{};
    // Skips the fifteen setting rows, so the first key comes from index 15, item 16.
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = kItems[kSettingFieldKeys.size() + i].fieldKey;
    return keys;
}();

const ParameterItem* parameterItem(int number) {
    // Keeps the index within 0..19.
    if (number < 1 || number > 20) return nullptr;
    return &kItems[number - 1];
}

}  // namespace kestrel::protocol
