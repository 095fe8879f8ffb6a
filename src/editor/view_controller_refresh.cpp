// The refresh cycle: at the tick after a request is written into the state word (at
// most 10 ms later; see startRefreshTimer), the editor carries out the request and
// sets the word back to the empty text. It also runs the connection
// countdown, the reboot/reset confirmation (or the error alert when no servo is
// usable) and the wait alert.

#include <QTimer>

#include "app/connection_attempt.h"
#include "editor/view_controller.h"
#include "platform/services.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "protocol/leading_integer.h"
#include "protocol/parameter_map.h"
#include "ui_view_controller.h"

namespace kestrel::editor {

using state::ToolbarFlag;
using platform::localized;
using platform::logf;
using platform::logLine;

namespace {

// The tooltip key of each setting view, in item order 1 to 15.
constexpr const char* kSettingToolTipKeys[15] = {
    "ToolTip_sid",         "ToolTip_ack_policy",       "ToolTip_alarm_led_policy", "ToolTip_torque_policy",
    "ToolTip_max_tempertaure", "ToolTip_min_voltage",  "ToolTip_max_voltage",      "ToolTip_max_load",
    "ToolTip_kp",          "ToolTip_ki",               "ToolTip_kd",               "ToolTip_over_temperature",
    "ToolTip_over_voltage", "ToolTip_over_load",       "ToolTip_calibration_angle",
};

constexpr int kFirstTag = 100;
constexpr int kLastTag = 104;
constexpr std::int32_t kCountdownSteps = 30;

void setRegistryText(const char* key, const std::string& text) {
    if (auto* view = state::ObjectDictionaryArray.find(key)) view->setText(text);
}

void logAlertAnswer(int answer) {
    if (answer == platform::kAlertFirstButton) logLine("OK");
    if (answer == platform::kAlertSecondButton) logLine("Cancel");
}

}  // namespace

void ViewController::update() {
    // Exact text comparisons, first match only: a tick acts at most once.
    if (ToolbarFlag == "RebootServo" || ToolbarFlag == "ResetServo") {
        const char* contentKey = ToolbarFlag == "RebootServo" ? "reboot" : "reset";
        // Cleared before the alert can run, so that no tick takes the word up twice.
        ToolbarFlag = "";
        setRegistryText("_MsgContent", localized(contentKey));
        CreateMSGview(state::CanUseKestrel);
    } else if (ToolbarFlag == "InitSerialPort") {
        TimerCnt->stop();
        cnt = kCountdownSteps;
        TimerCnt->start();
        ToolbarFlag = "";
    } else if (ToolbarFlag == "MotorInitOK") {
        enableServoViews(true);
        TimerCnt->stop();
        ToolbarFlag = "";
    } else if (ToolbarFlag == "MotorInitFail") {
        enableServoViews(false);
        TimerCnt->stop();
        ToolbarFlag = "";
    } else if (ToolbarFlag == "DetectionMotro") {
        functionCMD_->Init_Servo();
        ToolbarFlag = "";
    } else if (ToolbarFlag == "UpdateMotorValue") {
        UpdateMotorValue(protocol::leadingInt32(state::returnSTR.value_or("")));
        ToolbarFlag = "";
    }
}

void ViewController::enableServoViews(bool enabled) {
    for (int tag = kFirstTag; tag <= kLastTag; ++tag) {
        if (QWidget* view = taggedView(tag)) view->setEnabled(enabled);
    }
    for (const char* key : protocol::kSettingFieldKeys) views_.at(key)->setEnabled(enabled);
    for (int i = 0; i < 15; ++i) {
        views_.at(protocol::kSettingFieldKeys[i])->setToolTip(enabled ? localized(kSettingToolTipKeys[i]) : "");
    }
}

QWidget* ViewController::taggedView(int tag) const {
    // The first view with the tag, depth first through the editor's view hierarchy.
    const auto views = findChildren<QWidget*>();
    for (QWidget* view : views) {
        const QVariant value = view->property("tag");
        if (value.isValid() && value.toInt() == tag) return view;
    }
    return nullptr;
}

void ViewController::ConnectTimeout() {
    --cnt;
    logf("cnt={}", cnt);
    if (cnt >= 1) return;

    TimerCnt->stop();
    if (auto* close = state::ObjectDictionaryArray.find("CloseButtonView")) close->setHidden(false);
    setRegistryText("WaitContent", app::noAnswerText());
    setRegistryText("ConnectStatus", localized("Not_connect"));
    cnt = kCountdownSteps;
}

void ViewController::CreateMSGview(const state::OptionalText& canUse) {
    logLine(canUse.value_or("(null)"));
    if (canUse == "true") {
        ui_->ContrainerView_MsgView->setHidden(false);
        return;
    }
    ui_->ContrainerView_MsgView->setHidden(true);
    const int answer = platform::services().alerts->runModal(
        {localized("Error"), localized("Not_connect"), {localized("Confirm")}});
    logAlertAnswer(answer);
}

void ViewController::actIndicatorBegin() {
    // These two texts are shown as they stand, not looked up.
    logAlertAnswer(platform::services().alerts->runModal({"Please Wait...", "", {"Cancel"}}));
}

}  // namespace kestrel::editor
