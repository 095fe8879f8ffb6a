#pragma once
// The shared port manager on Linux. It lists the ports that are there (port_scan.h),
// keeps one port object per device, runs the created-port hook for every object it
// makes, and watches /dev, /dev/serial/by-id and the port folders (inotify, through
// QFileSystemWatcher). After a change has settled it scans again and compares by
// device path: ports that are new come in a connected notice, ports that are gone in
// a disconnected notice (and an open one gets the removal callback). A device whose
// name changed counts as gone and new.
//
// Notices are sent on the main thread and, like port callbacks, never while a modal
// alert is open or a notice handler is still running: the scan waits until then.
// A port object that the program still holds when its device comes back (same path,
// same name) is handed out again instead of a new one; the hook does not run again.

#include <QFileSystemWatcher>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/main_thread_executor.h"
#include "platform/serial/port_scan.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/serial_port.h"

namespace kestrel::platform::serial {

class QtPortManager : public PortManager {
public:
    // Time for a burst of changes (udev adds a device node, then its by-id link) to
    // settle before the folders are scanned again.
    static constexpr std::chrono::milliseconds kSettleTime{200};

    // The ports it hands out read with cutters from `cutters`.
    QtPortManager(ScanPlaces places, std::shared_ptr<MainThreadExecutor> executor, StreamCutterFactory cutters);
    ~QtPortManager() override;

    SerialPortList availablePorts() const override;
    void setPortCreatedHook(PortCreatedHook hook) override;
    void addConnectedObserver(PortsNotice observer) override { connectedObservers_.push_back(std::move(observer)); }
    void addDisconnectedObserver(PortsNotice observer) override {
        disconnectedObservers_.push_back(std::move(observer));
    }

    // Stops watching and closes every port without callbacks (the application quits).
    // The Qt objects go here too, so that nothing of Qt outlives the application.
    void shutDown();

private:
    struct Present {
        PortEntry entry;
        std::shared_ptr<PosixSerialPort> port;
    };

    void scheduleScan();
    void scan();
    // The object still held for this device and name, or a new one (the hook runs).
    std::shared_ptr<PosixSerialPort> portFor(const PortEntry& entry);
    // Watches the folders (or their nearest existing parents); a folder newly watched
    // is scanned again when `rescanNewFolders` holds.
    void watchFolders(bool rescanNewFolders = true);
    // Takes a copy of the observers: a handler may subscribe more.
    void notify(std::vector<PortsNotice> observers, const SerialPortList& ports);

    ScanPlaces places_;
    std::shared_ptr<MainThreadExecutor> executor_;
    StreamCutterFactory cutters_;
    std::unique_ptr<QFileSystemWatcher> watcher_ = std::make_unique<QFileSystemWatcher>();
    std::unique_ptr<QTimer> settle_ = std::make_unique<QTimer>();
    std::vector<Present> present_;  // in creation order
    std::map<std::string, std::weak_ptr<PosixSerialPort>> known_;  // by device path
    PortCreatedHook hook_;
    std::vector<PortsNotice> connectedObservers_, disconnectedObservers_;
    bool notifying_ = false;
    bool scanAgain_ = false;
    bool waitingForGate_ = false;
    // Deferred work checks this token: it expires with the manager.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrel::platform::serial
