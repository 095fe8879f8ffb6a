#pragma once
// Checking a value before it is written, by the same bounds table as the editor's
// entry check and with the editor's refusal text.

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel::cli {

struct CheckedSetting {
    int item = 0;
    std::int32_t value = 0;
};

// The setting `item` may take `text` (a whole decimal number, a minus sign only for
// the calibration angle): the value, or the text saying why not.
struct SettingCheck {
    std::optional<CheckedSetting> accepted;
    std::string refusal;
};
SettingCheck checkSetting(int item, const std::string& text);

}  // namespace kestrel::cli
