// Serial handling: the usable-port registry, opening the chosen port, and the port's
// open, close, removal and error callbacks.

#include <algorithm>

#include "app/app_delegate.h"
#include "app/connection_position_read.h"
#include "app/link_observer.h"
#include "app/connection_attempt.h"
#include "app/port_pick.h"
#include "app/remembered_settings.h"
#include "platform/serial/port_naming.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "protocol/mcu_contract.h"
#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;
using protocol::FunctionCMD;

using platform::localized;
using platform::logf;
using platform::logLine;

namespace {

bool isUsable(const platform::SerialPort& port) { return platform::serial::isUsablePortName(port.name()); }

bool registeredByName(const std::string& name) {
    return std::any_of(allSerialPortsInfo.begin(), allSerialPortsInfo.end(),
                       [&](const auto& entry) { return entry->name() == name; });
}

void setConnectStatus(const std::string& text) {
    if (auto* status = ObjectDictionaryArray.find("ConnectStatus")) status->setText(text);
}

std::vector<std::string> portNames(const platform::SerialPortList& ports) {
    std::vector<std::string> names;
    for (const auto& port : ports) names.push_back(port->name());
    return names;
}

// A request that waits in the state word for the port that has just gone must not be
// carried out on the next tick: the detection's "MotorInitOK" would enable the fields
// that the removal empties and disables (when the port goes within a tick of the
// reply), and a detect, reboot or reset request would start work on a port that is no
// longer there. The servo is not usable: the tick disables the fields and stops the
// countdown instead. A position shown and a countdown to start stay.
void dropRequestsForGonePort() {
    if (ToolbarFlag == "MotorInitOK") {
        ToolbarFlag = "MotorInitFail";
    } else if (ToolbarFlag == "DetectionMotro" || ToolbarFlag == "RebootServo" || ToolbarFlag == "ResetServo") {
        ToolbarFlag = "";
    }
}

bool showSerialNotice(const char* informative) {
    const int answer = platform::services().alerts->runModal({"Serial Notice", informative, {"OK"}});
    return answer == platform::kAlertFirstButton;
}

}  // namespace

void AppDelegate::OSSerialInit() {
    allSerialPortsInfo.clear();  // before the manager: its creation already runs the hook
    serialPortManager_ = platform::services().ports;
    serialPortManager_->setPortCreatedHook(&AppDelegate::registerUsablePort);
    serialPortManager_->addConnectedObserver([this](const auto& ports) { serialPortsWereConnected(ports); });
    serialPortManager_->addDisconnectedObserver([this](const auto& ports) { serialPortsWereDisconnected(ports); });
    platform::services().notifications->setDelegate(this);
}

void AppDelegate::registerUsablePort(const std::shared_ptr<platform::SerialPort>& port) {
    if (!port || !isUsable(*port)) return;
    if (!registeredByName(port->name())) allSerialPortsInfo.push_back(port);
    followPickInRegistry();  // a chosen port that comes back is the pick again
    logf("Find Serial port {}", port->name());
}

void AppDelegate::serialFormat() {
    followPickInRegistry();
    if (selectPort < 0 || static_cast<std::size_t>(selectPort) >= allSerialPortsInfo.size()) {
        // The chosen port went away (or none was ever there): open nothing, end the
        // attempt and say so. A connection that works stays as it is.
        platform::logAs(platform::LogDetail::Problem, "No serial port at position {}; nothing opened", selectPort);
        endAttemptForMissingPort();
        return;
    }
    if (serialPort_) {
        serialPort_->close();
        serialPort_->setDelegate(nullptr);
        serialPort_.reset();
    }
    serialPort_ = allSerialPortsInfo[static_cast<std::size_t>(selectPort)];
    SelectSerial = serialPort_;
    serialPort_->setBaudRate(protocol::kBaudRate);
    serialPort_->setDelegate(this);
    if (serialPort_->isOpen()) return;
    serialPort_->open();
    serialInit();
}

void AppDelegate::serialInit() { platform::services().pause->pause(0.05); }

void AppDelegate::setSerialPort(std::shared_ptr<platform::SerialPort> port) {
    if (port == serialPort_) return;
    if (serialPort_) {
        serialPort_->close();
        serialPort_->setDelegate(nullptr);
    }
    serialPort_ = std::move(port);
    if (serialPort_) serialPort_->setDelegate(this);
}

void AppDelegate::serialPortWasOpened(platform::SerialPort& port) {
    notifyLinkObservers([&](LinkObserver& observer) { observer.portOpened(port.name()); });
    // The port dialog offers this port first next time, if it is there.
    RememberedSettings().setLastPort(port.name());
    setConnectStatus(localized("Serial_port_start_initialization"));
    platform::services().pause->pause(5.0);
    if (FunctionCMD) FunctionCMD->Init_Servo();
}

void AppDelegate::serialPortWasClosed(platform::SerialPort& port) {
    connectionPositionRead().portGone();
    notifyLinkObservers([&](LinkObserver& observer) { observer.portClosed(port.name()); });
    setConnectStatus(localized("Not_connect"));
}

void AppDelegate::serialPortWasRemovedFromSystem(platform::SerialPort& port) {
    // Keep the port object alive until this handler is done with it.
    const auto keep = serialPort_;
    if (!keep || !keep->sameDevice(port)) return;
    setSerialPort(nullptr);
    dropRequestsForGonePort();
    connectionPositionRead().portGone();
    notifyLinkObservers([&](LinkObserver& observer) { observer.portRemoved(port.name()); });
    logLine("AppDelegate serialPortWasRemovedFromSystem");
    if (showSerialNotice("Serial Port Was Removed From PC.")) logLine("OK");
}

void AppDelegate::serialPortDidEncounterError(platform::SerialPort& port, const platform::Message& error) {
    platform::logAs(platform::LogDetail::Problem, "Serial port {} encountered an error: {}", port.name(), error.english);
    // While the user waits for the connection, an error of the port being connected
    // ends the wait at once with the reason; otherwise the log line is all.
    if (serialPort_.get() == &port && connectionAttemptShown()) endAttemptForPortError(error);
}

void AppDelegate::serialPortsWereConnected(const platform::SerialPortList& ports) {
    logf("Ports were connected: {}", platform::describeList(portNames(ports)));
    postUserNotificationForConnectedPorts(ports);
    logLine("AppDelegate serialPortsWereConnected");
    if (ports.empty() || !isUsable(*ports.front())) return;
    if (!showSerialNotice("Serial Port Was Connected From PC.")) return;
    logLine("OK");
    const auto& port = ports.front();
    if (!registeredByName(port->name())) allSerialPortsInfo.push_back(port);
    followPickInRegistry();
    logf("Find Serial port {}", port->name());
}

void AppDelegate::serialPortsWereDisconnected(const platform::SerialPortList& ports) {
    logf("Ports were disconnected: {}", platform::describeList(portNames(ports)));
    postUserNotificationForDisconnectedPorts(ports);
}

}  // namespace kestrel::app
