// What a screen reader says for each of the editor's controls: a field is named by its
// caption, which becomes its buddy (the caption's text follows the language), and
// described by its row's hover help; the dial and the two frame lines, which have
// no caption, are named in words of their own.

#include <QLabel>

#include <utility>

#include "editor/hover_help_text.h"
#include "editor/view_controller.h"
#include "platform/text_format.h"
#include "ui_view_controller.h"

namespace kestrel::editor {
namespace {

using platform::localized;

QString localizedText(const char* key) { return QString::fromStdString(localized(key)); }

}  // namespace

void ViewController::nameControlsForScreenReaders() {
    // Parameter items 1 to 20, in item order: each caption and its field.
    const std::pair<QLabel*, QWidget*> items[] = {
        {ui_->sid, ui_->sID_value},
        {ui_->ack_policy, ui_->ACK_value},
        {ui_->alarm_led_policy, ui_->AlarmLED_value},
        {ui_->torque_policy, ui_->Torque_value},
        {ui_->max_temperature, ui_->MaxTemp_value},
        {ui_->min_volt, ui_->MinVolt_value},
        {ui_->max_volt, ui_->MaxVolt_value},
        {ui_->max_load, ui_->MaxLoad_value},
        {ui_->kp, ui_->Kp_value},
        {ui_->ki, ui_->Ki_value},
        {ui_->kd, ui_->Kd_value},
        {ui_->over_temperature, ui_->OverTemp_value},
        {ui_->over_volt, ui_->OverVolt_value},
        {ui_->over_load, ui_->OverLoad_value},
        {ui_->calibretion_angle, ui_->CalibrationAngle_value},
        {ui_->status_error, ui_->StatusError_value},
        {ui_->status_detail, ui_->StatusDetail_value},
        {ui_->present_volt, ui_->PresentVolt_value},
        {ui_->present_temperature, ui_->PresentTemp_value},
        {ui_->present_load, ui_->PresentLoad_value},
    };
    for (int item = 1; const auto& [caption, field] : items) {
        caption->setBuddy(field);
        field->setAccessibleDescription(localizedText(hoverHelpKey(item++)));
    }
    ui_->position->setBuddy(ui_->angle);
    ui_->dialFace->setAccessibleName(localizedText("dial_name"));
    ui_->dialFace->setAccessibleDescription(localizedText("dial_description"));
    ui_->TXcmd->setAccessibleName(localizedText("monitor_tx_name"));
    ui_->RXcmd->setAccessibleName(localizedText("monitor_rx_name"));
}

}  // namespace kestrel::editor
