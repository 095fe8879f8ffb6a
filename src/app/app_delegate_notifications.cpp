// Announcing ports that are plugged in or removed, and dropping removed ports from
// the usable-port registry.

#include <algorithm>

#include "app/app_delegate.h"
#include "app/port_pick.h"
#include "platform/text_format.h"
#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;

using platform::localized;
using platform::substituteObject;

namespace {

// Notifications leave the system's list this long after they were delivered.
constexpr double kNotificationLifetimeSeconds = 3.0;

void deliver(const char* titleKey, const char* bodyKey, const std::string& portName) {
    // The body text is a strings-table text: the port name is substituted into it,
    // the text is never used as a format.
    platform::services().notifications->deliverNotification(
        {localized(titleKey), substituteObject(localized(bodyKey), portName)});
}

}  // namespace

void AppDelegate::postUserNotificationForConnectedPorts(const platform::SerialPortList& ports) {
    for (const auto& port : ports) {
        deliver("Serial Port Connected", "Serial Port %@ was connected to your Mac.", port->name());
    }
}

void AppDelegate::postUserNotificationForDisconnectedPorts(const platform::SerialPortList& ports) {
    for (const auto& port : ports) {
        deliver("Serial Port Disconnected", "Serial Port %@ was disconnected from your Mac.", port->name());
        const auto registered = std::find_if(allSerialPortsInfo.begin(), allSerialPortsInfo.end(),
                                             [&](const auto& entry) { return entry->sameDevice(*port); });
        if (registered == allSerialPortsInfo.end()) continue;
        allSerialPortsInfo.erase(registered);
        followPickInRegistry();
        clearSettingFields();
    }
}

void AppDelegate::didDeliverNotification(std::uint32_t id, const platform::UserNotification&) {
    platform::services().timers->singleShot(kNotificationLifetimeSeconds, [id] {
        platform::services().notifications->removeDeliveredNotification(id);
    });
}

bool AppDelegate::shouldPresentNotification(const platform::UserNotification&) { return true; }

}  // namespace kestrel::app
