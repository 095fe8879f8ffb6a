// What a screen reader says for each of the editor's controls: a field is named by its
// caption, which becomes its buddy (the caption's text follows the language), and
// described by its row's hover help; the dial and the two frame lines, which have
// no caption, are named in words of their own.

#include <QLabel>

#include "editor/hover_help_text.h"
#include "editor/view_controller.h"
#include "platform/text_format.h"
#include "protocol/parameter_map.h"
#include "ui_view_controller.h"

namespace kestrel::editor {
namespace {

using platform::localized;

QString localizedText(const char* key) { return QString::fromStdString(localized(key)); }

// The caption of parameter items 1 to 20, by the caption label's object name.
constexpr const char* kItemCaptions[] = {
    "sid",         "ack_policy",       "alarm_led_policy",  "torque_policy", "max_temperature",
    "min_volt",    "max_volt",         "max_load",          "kp",            "ki",
    "kd",          "over_temperature", "over_volt",         "over_load",     "calibretion_angle",
    "status_error", "status_detail",   "present_volt",      "present_temperature", "present_load",
};

}  // namespace

void ViewController::nameControlsForScreenReaders() {
    for (int item = 1; item <= static_cast<int>(std::size(kItemCaptions)); ++item) {
        auto* caption = findChild<QLabel*>(kItemCaptions[item - 1]);
        auto* field = findChild<QWidget*>(protocol::parameterItem(item)->fieldKey);
        if (!caption || !field) continue;
        caption->setBuddy(field);
        field->setAccessibleDescription(localizedText(hoverHelpKey(item)));
    }
    ui_->position->setBuddy(ui_->angle);
    ui_->dialFace->setAccessibleName(localizedText("dial_name"));
    ui_->dialFace->setAccessibleDescription(localizedText("dial_description"));
    ui_->TXcmd->setAccessibleName(localizedText("monitor_tx_name"));
    ui_->RXcmd->setAccessibleName(localizedText("monitor_rx_name"));
}

}  // namespace kestrel::editor
