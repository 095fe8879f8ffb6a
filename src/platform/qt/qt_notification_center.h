#pragma once
// User notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Every call is asynchronous:
// the main thread never waits for the bus. Delivery is reported to the delegate with
// the id the service gave, which removeDeliveredNotification closes again. Without a
// session bus, or without a notification service on it, one line goes to the log
// and everything else carries on.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>

#include "platform/notification_center.h"

namespace kestrel::platform {

class QtNotificationCenter : public QObject, public NotificationCenter {
public:
    // `bus`: the session bus, or another connection (tests).
    explicit QtNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QString applicationName = QStringLiteral("Kestrel"));

    void setDelegate(NotificationCenterDelegate* delegate) override { delegate_ = delegate; }
    void deliverNotification(const UserNotification& notification) override;
    void removeDeliveredNotification(std::uint32_t id) override;

    // Whether the service has answered which capabilities it has (or failed to).
    bool capabilitiesKnown() const { return capabilitiesKnown_; }

    // The body with &, < and > written as markup entities.
    static QString escapeMarkup(const QString& text);

private:
    void askCapabilities();
    void reportUnavailable(const QString& why);

    QDBusConnection bus_;
    QString applicationName_;
    NotificationCenterDelegate* delegate_ = nullptr;
    // Until the service has said otherwise, assume it reads markup in the body (as
    // the common ones do): an escaped text is then shown as written.
    bool bodyMarkup_ = true;
    bool capabilitiesKnown_ = false;
    bool unavailableLogged_ = false;
};

}  // namespace kestrel::platform
