#pragma once
// The desktop's user notifications: deliver a titled text, remove it again.

#include <cstdint>
#include <string>

namespace kestrel::platform {

struct UserNotification {
    std::string title;
    std::string informativeText;
};

class NotificationCenterDelegate {
public:
    virtual ~NotificationCenterDelegate() = default;
    // `id` names the delivered notification for removeDeliveredNotification.
    virtual void didDeliverNotification(std::uint32_t id, const UserNotification& notification) = 0;
    // Whether a notification is shown while the application is the active one.
    virtual bool shouldPresentNotification(const UserNotification& notification) = 0;
};

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    virtual void setDelegate(NotificationCenterDelegate* delegate) = 0;
    virtual void deliverNotification(const UserNotification& notification) = 0;
    virtual void removeDeliveredNotification(std::uint32_t id) = 0;
};

}  // namespace kestrel::platform
