#include "app/connection_attempt.h"

#include "platform/text_format.h"
#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;
using platform::localized;

namespace {

void setRegistryText(const char* key, const std::string& text) {
    if (auto* view = ObjectDictionaryArray.find(key)) view->setText(text);
}

void setRegistryHidden(const char* key, bool hidden) {
    if (auto* view = ObjectDictionaryArray.find(key)) view->setHidden(hidden);
}

}  // namespace

bool connectionAttemptShown() {
    const auto* wait = ObjectDictionaryArray.find("ContrainerView_WaitView");
    return wait && !wait->isHidden();
}

void endAttemptForMissingPort() {
    setRegistryHidden("ContrainerView_WaitView", true);
    ToolbarFlag = "";
    setRegistryText("ConnectStatus", localized("Serial_port_not_available"));
}

void endAttemptForPortError(const std::string& error) {
    const std::string text = localized("Serial_port_error") + " " + error;
    ToolbarFlag = "MotorInitFail";
    setRegistryText("WaitContent", text);
    setRegistryHidden("CloseButtonView", false);
    setRegistryText("ConnectStatus", text);
}

}  // namespace kestrel::app
