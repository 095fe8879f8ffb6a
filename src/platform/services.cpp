/*
 * Supplies do-nothing implementations of the platform interfaces and keeps the one shared set that
 * the program calls through. The first call of services() builds the quiet set; later calls return
 * the same object, so assigning to a member through that reference installs a real service or a
 * test double.
 */
#include "platform/services.h"

namespace kestrel::platform {
namespace {

class QuietLog : public Log {
public:
    void write(const std::string&) override {}
};

class FirstButtonAlerts : public AlertPresenter {
public:
    int runModal(const Alert&) override { return kAlertFirstButton; }
};

class NoPause : public Pause {
public:
    void pause(double) override {}
};

class KeyStrings : public StringsTable {
public:
    std::string localized(const std::string& key) const override { return key; }
};

class DroppedTimers : public Timers {
public:
    void singleShot(double, std::function<void()>) override {}
};

class NoNotifications : public NotificationCenter {
public:
    void setDelegate(NotificationCenterDelegate*) override {}
    void deliverNotification(const UserNotification&) override {}
    void removeDeliveredNotification(std::uint32_t) override {}
};

class NoPorts : public PortManager {
public:
    SerialPortList availablePorts() const override { return {}; }
    void setPortCreatedHook(PortCreatedHook) override {}
    void addConnectedObserver(PortsNotice) override {}
    void addDisconnectedObserver(PortsNotice) override {}
};

// Aggregate initialization goes by position, so this order must match the member order in
// Services.
Services quietServices() {
    return Services{std::make_shared<QuietLog>(),       std::make_shared<FirstButtonAlerts>(),
                    std::make_shared<NoPause>(),        std::make_shared<KeyStrings>(),
                    std::make_shared<DroppedTimers>(),  std::make_shared<NoNotifications>(),
                    std::make_shared<NoPorts>(),        std::make_shared<MemorySettingsStore>()};
}

}  // namespace

Services& services() {
    static Services installed = quietServices();
    return installed;
}

// Assigns into the existing object, so references from services() stay valid; the settings start
// again from an empty map.
void resetServices() { services() = quietServices(); }

}  // namespace kestrel::platform
