#include "editor/position_field.h"

#include <regex>

#include "platform/alert.h"
#include "platform/text_format.h"
#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"
#include "state/shared_state.h"

namespace kestrel::editor {

using platform::logf;
using platform::logLine;

void showPositionAlert() {
    // These texts are shown as they stand.
    platform::services().alerts->runModal({"Error", "Please enter 0~1023 integer.", {"OK"}});
}

std::optional<std::int32_t> typedPosition(const std::string& text) {
    if (text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::int64_t wide = protocol::leadingInt64(text);
    if (wide < protocol::kMinPosition || wide > protocol::kMaxPosition) return std::nullopt;
    return protocol::leadingInt32(text);
}

PositionField::PositionField(platform::View& angle, protocol::Function& command,
                             std::function<void(std::int32_t)> placeKnob, const std::string& textMouseFlag,
                             std::function<void()> restoreKnob)
    : angle_(angle),
      command_(command),
      placeKnob_(std::move(placeKnob)),
      textMouseFlag_(textMouseFlag),
      restoreKnob_(std::move(restoreKnob)) {}

std::string PositionField::nonDigits(const std::string& text) const {
    static const std::regex digits("[0-9]");
    std::string remainder = std::regex_replace(text, digits, "");
    logLine(remainder);
    return remainder;
}

bool PositionField::placeIfInRange(const std::string& text) {
    const auto position = typedPosition(text);
    if (!position) {
        showPositionAlert();
        return false;
    }
    placeKnob_(*position);
    return true;
}

void PositionField::controlTextDidBeginEditing(const std::string& sender) {
    logf("BeginEditing={}", angle_.text());
    logf("obj={}", sender);
}

void PositionField::controlTextDidChange(const std::string& sender) {
    const std::string text = angle_.text();
    if (nonDigits(text).empty()) {
        logf("controlTextDidChange: {}", sender);
        placeIfInRange(text);  // typing never sends anything
    } else {
        showPositionAlert();
    }
    logf("DidChange={}", angle_.text());
}

void PositionField::controlTextDidEndEditing(const std::string&) {
    const std::string text = angle_.text();
    logf("EndEditing={}", text);
    const bool onlyDigits = nonDigits(text).empty();
    // The knob followed the typing; a commit that sends nothing puts it back, so that
    // it never shows a position the servo was not sent. After a press on the editor
    // outside the dial the commit sends nothing and raises no alert.
    if (textMouseFlag_ == "MouseDown") {
        putKnobBack();
        return;
    }
    const auto position = onlyDigits ? typedPosition(text) : std::nullopt;
    if (!position) {
        showPositionAlert();
        putKnobBack();
        return;
    }
    placeKnob_(*position);
    if (state::CanUseKestrel == "true") command_.SetServoPosition(*position);
}

void PositionField::putKnobBack() {
    if (restoreKnob_) restoreKnob_();
}

}  // namespace kestrel::editor
