/*
 * Runs the service doubles on the caller's own stack, with no event loop: alerts and panels answer
 * from queues a test fills beforehand, port events reach delegates before the call returns, and
 * timers run only inside advance(). Hooks let a test act in the middle of a call, and the recorded
 * lists show afterwards what was asked. A FakeServices installs its doubles globally and resets
 * the services when destroyed, so two of them must not overlap.
 */
#include "platform/fakes/fakes.h"

#include <algorithm>

#include "platform/main_thread_gate.h"

namespace kestrel::platform::fakes {

int ScriptedAlerts::runModal(const Alert& alert) {
    // Keeps the gate busy until the return, so callbacks given to whenFree() during onShow wait
    // and run after the answer has been chosen.
    MainThreadGate::BusyScope modal;
    shown.push_back(alert);
    if (onShow) onShow(alert);
    if (answers.empty()) return kAlertFirstButton;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

bool CapturedLog::contains(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void ManualTimers::singleShot(double seconds, std::function<void()> callback) {
    // A negative delay counts as 0, so no timer falls due before now_. Timers with equal due times
    // run in the order they were set, since a multimap inserts behind equal keys.
    due_.emplace(now_ + std::max(0.0, seconds), std::move(callback));
}

void ManualTimers::advance(double seconds) {
    const double until = now_ + seconds;
    while (!due_.empty() && due_.begin()->first <= until) {
        // The timer leaves the map before it runs, so its callback may set new ones. After
        // advance(5) from 0, a timer due at 2 that sets another 2 seconds ahead sees that one run
        // at 4, in the same call.
        auto node = due_.extract(due_.begin());
        now_ = node.key();
        node.mapped()();
    }
    now_ = until;
}

void FakeSerialPort::open() {
    ++openCalls;
    if (onOpen) onOpen();
    if (failOpen) {
        if (delegate_) delegate_->serialPortDidEncounterError(*this, openError);
        return;
    }
    // Set before the delegate hears of it, so the delegate can already send from inside its
    // callback.
    open_ = true;
    if (reportOpen && delegate_) delegate_->serialPortWasOpened(*this);
}

void FakeSerialPort::close() {
    ++closeCalls;
    if (!open_) return;
    open_ = false;
    if (delegate_) delegate_->serialPortWasClosed(*this);
}

bool FakeSerialPort::sendData(const std::uint8_t* data, std::size_t size) {
    if (!open_) return false;
    written.emplace_back(data, data + size);
    if (onWrite) onWrite(written.back());
    return true;
}

void FakeSerialPort::receive(const std::vector<std::uint8_t>& bytes) {
    if (delegate_) delegate_->serialPortDidReceiveData(*this, bytes);
}

void FakePortManager::setPortCreatedHook(PortCreatedHook hook) {
    hook_ = std::move(hook);
    if (hook_)
        for (const auto& port : ports) hook_(port);
}

void FakePortManager::plugIn(const SerialPortList& newPorts) {
    for (const auto& port : newPorts) {
        ports.push_back(port);
        if (hook_) hook_(port);
    }
    for (const auto& observer : connected_) observer(newPorts);
}

void FakePortManager::unplug(const SerialPortList& gone) {
    for (const auto& port : gone) {
        // Matches by device, not by pointer, and does so before the delegate is told, so
        // availablePorts() no longer lists the port by then.
        std::erase_if(ports, [&](const auto& p) { return p->sameDevice(*port); });
        if (port->delegate()) port->delegate()->serialPortWasRemovedFromSystem(*port);
    }
    for (const auto& observer : disconnected_) observer(gone);
}

void RecordedNotifications::deliverNotification(const UserNotification& notification) {
    delivered.push_back(notification);
    if (delegate_) delegate_->didDeliverNotification(nextId_++, notification);
}

PanelAnswer ScriptedFilePanels::next() {
    if (answers.empty()) return {};
    PanelAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

PanelAnswer ScriptedFilePanels::runOpenPanel(const std::vector<std::string>& allowedTypes) {
    requests.push_back({"open", allowedTypes, {}});
    return next();
}

PanelAnswer ScriptedFilePanels::runSavePanel(const std::string& allowedType, const std::string& suggestedName) {
    requests.push_back({"save", {allowedType}, suggestedName});
    return next();
}

PanelAnswer ScriptedFilePanels::runFolderPanel() {
    requests.push_back({"folder", {}, {}});
    return next();
}

FakeServices::FakeServices() {
    services() = Services{log, alerts, pause, strings, timers, notifications, ports, settings};
}

FakeServices::~FakeServices() { resetServices(); }

}  // namespace kestrel::platform::fakes
