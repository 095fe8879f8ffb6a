#pragma once
// The position field: checked after every keystroke (the knob follows every valid
// text), and sent to the servo when the edit ends.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/view.h"
#include "protocol/function.h"

namespace kestrel::editor {

class PositionField {
public:
    // `angle`: the position field; `placeKnob`: moves the dial's knob to a position;
    // `textMouseFlag`: the editor's mouse state ("" or "MouseDown"); `restoreKnob`:
    // puts the knob back where it stood before the edit, for a commit that sends nothing.
    PositionField(platform::View& angle, protocol::Function& command, std::function<void(std::int32_t)> placeKnob,
                  const std::string& textMouseFlag, std::function<void()> restoreKnob = {});

    void controlTextDidBeginEditing(const std::string& sender);
    void controlTextDidChange(const std::string& sender);
    void controlTextDidEndEditing(const std::string& sender);

private:
    // The text less its digits, logged; empty when the text holds only digits.
    std::string nonDigits(const std::string& text) const;
    // Places the knob for a text of digits in 0..1023, else shows the position alert.
    bool placeIfInRange(const std::string& text);
    void putKnobBack();

    platform::View& angle_;
    protocol::Function& command_;
    std::function<void(std::int32_t)> placeKnob_;
    const std::string& textMouseFlag_;
    std::function<void()> restoreKnob_;
};

// The alert for a position that is not a whole number from 0 to 1023.
void showPositionAlert();

// The position a text of the position field stands for: digits only, 0 to 1023 (the
// empty text is 0); nothing for any other text.
std::optional<std::int32_t> typedPosition(const std::string& text);

}  // namespace kestrel::editor
