// Launch and the servo menu commands, which only place a request in the state word.

#include "app/app_delegate.h"
#include "app/servo_readings.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;
using protocol::FunctionCMD;

AppDelegate::~AppDelegate() {
    if (serialPort_ && serialPort_->delegate() == this) serialPort_->setDelegate(nullptr);
}

void AppDelegate::applicationDidFinishLaunching() {
    const std::pair<const std::shared_ptr<platform::View>*, const char*> titles[] = {
        {&menus.kestrel, "kestrel"},           {&menus.aboutkestrel, "about_kestrel"},
        {&menus.quitkestrel, "quit_kestrel"},  {&menus.tool, "tool"},
        {&menus.rebootservo, "reboot_servo"},  {&menus.resetservo, "reset_servo"},
        {&menus.config, "config"},             {&menus.port, "port_setting"},
        {&menus.detectionmotor, "detection_motor"},
    };
    for (const auto& [outlet, key] : titles) {
        if (*outlet) (*outlet)->setText(platform::localized(key));
    }
    returnSTR = "";
    ToolbarFlag = "";
    FunctionCMD = std::make_shared<protocol::Function>();
    OSSerialInit();
    SelectSerial.reset();
}

namespace {
// A request is placed only while the refresh cycle has taken up the previous one.
void request(const char* word) {
    if (ToolbarFlag == "") ToolbarFlag = word;
}
}  // namespace

void AppDelegate::RebootServo() { request("RebootServo"); }
void AppDelegate::ResetServo() { request("ResetServo"); }
void AppDelegate::DetectionMotro() { request("DetectionMotro"); }

void clearSettingFields() {
    forgetSettingsRead();
    for (const char* key : protocol::kSettingFieldKeys) {
        if (auto* view = ObjectDictionaryArray.find(key)) {
            view->setText("");
            view->setEnabled(false);
        }
    }
    // The live values keep their last texts, but shown disabled they no longer pass
    // for current ones; the next "MotorInitOK" enables them again.
    for (const char* key : protocol::kStatusFieldKeys) {
        if (auto* view = ObjectDictionaryArray.find(key)) view->setEnabled(false);
    }
}

}  // namespace kestrel::app
