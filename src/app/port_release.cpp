/*
 * Ends the use of the serial port through shared state flags and a null port handed to the
 * delegate; disconnectPort adds a log line and clears the fields.
 */
#include "app/port_release.h"

#include "app/app_delegate.h"
#include "platform/text_format.h"
#include "state/shared_state.h"

namespace kestrel::app {

bool holdsPort(const std::string& devicePath) {
    const auto port = appdelegate ? appdelegate->serialPort() : nullptr;
    return port && port->isOpen() && port->path() == devicePath;
}

bool servoConnected() { return state::CanUseKestrel == "true"; }

void releasePort() {
    // The flags change before the port is dropped, so whatever runs during setSerialPort already
    // sees the connection as ended.
    state::ToolbarFlag = "MotorInitFail";
    state::CancelConnectFlag = "disconnect";
    state::CanUseKestrel = "fail";
    if (auto* wait = state::ObjectDictionaryArray.find("ContrainerView_WaitView")) wait->setHidden(true);
    if (appdelegate) appdelegate->setSerialPort(nullptr);
}

void disconnectPort() {
    const auto port = appdelegate ? appdelegate->serialPort() : nullptr;
    if (!port) return;
    platform::logf("Disconnect from {}", port->name());
    releasePort();
    clearSettingFields();
}

}  // namespace kestrel::app
