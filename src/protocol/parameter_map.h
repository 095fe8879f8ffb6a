#pragma once
// The twenty parameter items and the editor field each one belongs to.

#include <array>
#include <optional>
#include <string>

namespace kestrel::protocol {

struct ParameterItem {
    int number;                 // 1..20
    const char* fieldKey;       // registry key of the editor field
    const char* labelKey;       // strings-table key of the field's caption
    const char* lastReadKey;    // key in the last-read value table, or nullptr
};

// The item with `number`, or nullptr outside 1..20.
const ParameterItem* parameterItem(int number);

// The fifteen setting field keys in item order 1..15: the fields that are emptied
// and disabled when the servo is lost.
extern const std::array<const char*, 15> kSettingFieldKeys;

// The five status field keys in item order 16..20: disabled, with their last texts
// kept, whenever the setting fields are.
extern const std::array<const char*, 5> kStatusFieldKeys;

}  // namespace kestrel::protocol
