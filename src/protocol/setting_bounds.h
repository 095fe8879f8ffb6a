#pragma once
// The range of every setting item: the bounds the editor checks a typed setting
// against, and the register values the three policy choices offer. Saved snapshots
// and imported files are held to the same ranges, so that a snapshot never carries
// a value the editor would refuse.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kestrel::protocol {

// One of the twelve typed settings. Its registry key and last-read key are those of
// its parameter item (parameter_map.h).
struct SettingBounds {
    const char* identifier;   // the field's identifier
    int item;
    std::int32_t minvalue;
    std::int32_t maxvalue;
    const char* cal;          // "" when the setting cannot be negative, "true" when it can
};

// The twelve typed settings in the order the editor compares identifiers.
std::span<const SettingBounds> typedSettingBounds();

// The row for a field identifier ("sid", "maxtemp", ... "calangle"), or nullptr.
const SettingBounds* settingBoundsFor(const std::string& identifier);

// The row of a setting item, or nullptr for an item without one (the policy choices).
const SettingBounds* settingBoundsForItem(int item);

struct SettingRange {
    std::int32_t minvalue;
    std::int32_t maxvalue;
};

// The inclusive range of setting item 1..15; none for any other number.
std::optional<SettingRange> settingRange(int item);

}  // namespace kestrel::protocol
