/*
 * Drives the wait dialog, the message area and the status line through an attempt's start and
 * early ends. Views are looked up by key in `ObjectDictionaryArray`, and the rest of the program
 * is told through the state word `ToolbarFlag`.
 */
#include "app/connection_attempt.h"

#include <unistd.h>

#include "app/app_delegate.h"
#include "platform/serial/port_holders.h"
#include "platform/text_format.h"
#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;
using platform::localized;

namespace {

// A key with no registered view is skipped silently.
void setRegistryText(const char* key, const std::string& text) {
    if (auto* view = ObjectDictionaryArray.find(key)) view->setText(text);
}

void setRegistryHidden(const char* key, bool hidden) {
    if (auto* view = ObjectDictionaryArray.find(key)) view->setHidden(hidden);
}

}  // namespace

void showConnectionAttempt() {
    setRegistryHidden("ContrainerView_WaitView", false);
    setRegistryText("WaitContent", localized("Serial_port_start_initialization"));
    setRegistryText("errormsg", "");
}

// Both flags are set before serialFormat(): set afterwards, they would overwrite a state word that
// an early end had written during that call.
void startConnectionAttempt() {
    showConnectionAttempt();
    ToolbarFlag = "InitSerialPort";
    CancelConnectFlag = "";
    if (appdelegate) appdelegate->serialFormat();
}

// A wait dialog that is not registered counts as not shown.
bool connectionAttemptShown() {
    const auto* wait = ObjectDictionaryArray.find("ContrainerView_WaitView");
    return wait && !wait->isHidden();
}

void endAttemptForMissingPort() {
    setRegistryHidden("ContrainerView_WaitView", true);
    ToolbarFlag = "";
    setRegistryText("ConnectStatus", localized("Serial_port_not_available"));
}

// Does not bring up the wait dialog itself; connectAtStart() unhides it before calling this.
void endAttemptForPortError(const platform::Message& error) {
    ToolbarFlag = "MotorInitFail";
    setRegistryText("WaitContent", platform::substituteObject(localized("Serial_port_error"), error.shown));
    setRegistryHidden("CloseButtonView", false);
    // The reason alone: the serial layer's texts give the reason in their first
    // sentence and what to do after it. The status line has room for one line.
    setRegistryText("ConnectStatus", platform::firstSentence(error.shown));
}

// The notice about other programs needs a picked port; without one, or with an empty notice, the
// plain text stands alone.
std::string noAnswerText() {
    std::string text = localized("Please_check_device_is_ready");
    if (!SelectSerial) return text;
    const std::string notice =
        platform::serial::silentLineNotice(SelectSerial->path(), "/proc", static_cast<int>(::getpid())).shown;
    return notice.empty() ? text : text + " " + notice;
}

}  // namespace kestrel::app
