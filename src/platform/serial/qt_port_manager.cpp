#include "platform/serial/qt_port_manager.h"

#include <algorithm>
#include <filesystem>

#include "platform/main_thread_gate.h"

namespace kestrel::platform::serial {

namespace fs = std::filesystem;

namespace {

// The folder itself when it exists, else the nearest folder above it that does, so
// that its creation is seen.
std::string existingFolderFor(const std::string& folder) {
    std::error_code error;
    fs::path path(folder);
    while (!path.empty() && !fs::is_directory(path, error)) {
        if (path == path.parent_path()) return {};
        path = path.parent_path();
    }
    return path.string();
}

}  // namespace

QtPortManager::QtPortManager(ScanPlaces places, std::shared_ptr<MainThreadExecutor> executor,
                             StreamCutterFactory cutters)
    : places_(std::move(places)), executor_(std::move(executor)), cutters_(std::move(cutters)) {
    settle_->setSingleShot(true);
    settle_->setInterval(static_cast<int>(kSettleTime.count()));
    QObject::connect(settle_.get(), &QTimer::timeout, settle_.get(), [this] { scan(); });
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(),
                     [this] { scheduleScan(); });

    // The watch goes on before the ports present at start are listed, so the list and
    // the watch agree: a port linked before this point is in the list (objects, but no
    // notice), one linked after it is a change the watch sees. Nothing needs looking
    // at again at start.
    watchFolders(/*rescanNewFolders=*/false);
    for (const auto& entry : scanPorts(places_)) present_.push_back({entry, portFor(entry)});
}

QtPortManager::~QtPortManager() { shutDown(); }

SerialPortList QtPortManager::availablePorts() const {
    SerialPortList ports;
    for (const auto& present : present_) ports.push_back(present.port);
    return ports;
}

void QtPortManager::setPortCreatedHook(PortCreatedHook hook) {
    hook_ = std::move(hook);
    if (!hook_) return;
    for (const auto& present : present_) hook_(present.port);
}

void QtPortManager::shutDown() {
    if (!watcher_) return;
    settle_.reset();
    watcher_.reset();
    for (auto& [path, weak] : known_) {
        if (auto port = weak.lock()) port->closeQuietly();
    }
}

void QtPortManager::scheduleScan() {
    if (settle_ && !settle_->isActive()) settle_->start();
}

std::shared_ptr<PosixSerialPort> QtPortManager::portFor(const PortEntry& entry) {
    const auto known = known_.find(entry.devicePath);
    if (known != known_.end()) {
        if (auto port = known->second.lock(); port && port->name() == entry.name) return port;
    }
    auto port = PosixSerialPort::create(entry.name, entry.devicePath, executor_, cutters_);
    std::weak_ptr<bool> alive = alive_;
    port->setRemovalObserver([this, alive] {
        if (!alive.expired()) scheduleScan();
    });
    known_[entry.devicePath] = port;
    if (hook_) hook_(port);
    return port;
}

void QtPortManager::scan() {
    if (!watcher_) return;  // shut down
    // A notice handler that spins an event loop (a modal alert) must not get the next
    // notice inside it: scan once it has returned, or once the alert is closed.
    if (notifying_) {
        scanAgain_ = true;
        return;
    }
    if (MainThreadGate::busy()) {
        if (waitingForGate_) return;
        waitingForGate_ = true;
        std::weak_ptr<bool> alive = alive_;
        // The gate opens inside the handler that closed the alert: scan on a later turn.
        MainThreadGate::whenFree([this, alive] {
            if (alive.expired()) return;
            waitingForGate_ = false;
            executor_->post([this, alive] {
                if (!alive.expired()) scan();
            });
        });
        return;
    }

    const auto entries = scanPorts(places_);
    SerialPortList disconnected;
    for (const auto& present : present_) {
        if (std::find(entries.begin(), entries.end(), present.entry) == entries.end()) {
            disconnected.push_back(present.port);
        }
    }
    std::vector<Present> now;
    SerialPortList connected;
    for (const auto& entry : entries) {
        const auto same = std::find_if(present_.begin(), present_.end(),
                                       [&](const Present& present) { return present.entry == entry; });
        if (same != present_.end()) {
            now.push_back(*same);
            continue;
        }
        now.push_back({entry, portFor(entry)});
        connected.push_back(now.back().port);
    }
    present_ = std::move(now);
    std::erase_if(known_, [](const auto& known) { return known.second.expired(); });
    watchFolders();

    notifying_ = true;
    if (!disconnected.empty()) {
        notify(disconnectedObservers_, disconnected);
        for (const auto& port : disconnected) std::static_pointer_cast<PosixSerialPort>(port)->deviceRemoved();
    }
    if (!connected.empty()) notify(connectedObservers_, connected);
    notifying_ = false;
    if (scanAgain_) {
        scanAgain_ = false;
        scheduleScan();
    }
}

void QtPortManager::notify(std::vector<PortsNotice> observers, const SerialPortList& ports) {
    for (const auto& observer : observers) observer(ports);
}

void QtPortManager::watchFolders(bool rescanNewFolders) {
    if (!watcher_) return;
    std::vector<std::string> wanted;
    if (places_.systemPorts) {
        wanted.push_back(places_.devFolder);
        wanted.push_back(places_.byIdFolder);
    }
    for (const auto& folder : places_.portFolders) wanted.push_back(folder);

    QStringList folders;
    for (const auto& folder : wanted) {
        const auto existing = existingFolderFor(folder);
        if (!existing.empty() && !folders.contains(QString::fromStdString(existing)))
            folders.push_back(QString::fromStdString(existing));
    }
    const QStringList watched = watcher_->directories();
    QStringList stale;
    for (const auto& folder : watched)
        if (!folders.contains(folder)) stale.push_back(folder);
    if (!stale.isEmpty()) watcher_->removePaths(stale);
    QStringList fresh;
    for (const auto& folder : folders)
        if (!watched.contains(folder)) fresh.push_back(folder);
    if (!fresh.isEmpty()) {
        watcher_->addPaths(fresh);
        // An entry made in a new folder before the watch was in place would be missed.
        if (rescanNewFolders) scheduleScan();
    }
}

}  // namespace kestrel::platform::serial
