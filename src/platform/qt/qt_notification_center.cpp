/*
 * Turns each request into an asynchronous D-Bus call and handles the answer later in a watcher's
 * callback. The capabilities asked for at construction decide whether deliverNotification escapes
 * the body. A successful Notify answer brings the id that the delegate receives and
 * removeDeliveredNotification expects. A missing bus and a failed Notify both go to
 * reportUnavailable, which stays silent after its first line until a delivery succeeds.
 */
#include "platform/qt/qt_notification_center.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

#include "platform/text_format.h"

namespace kestrel::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Let the service pick how long a notification stays; the program removes its own.
constexpr int kServerDefaultTimeout = -1;

}  // namespace

QtNotificationCenter::QtNotificationCenter(QDBusConnection bus, QString applicationName)
    : bus_(std::move(bus)), applicationName_(std::move(applicationName)) {
    // On this path capabilitiesKnown_ stays false for good, since nothing else calls
    // askCapabilities.
    if (!bus_.isConnected()) {
        reportUnavailable(QStringLiteral("no session bus (%1)").arg(bus_.lastError().message()));
        return;
    }
    askCapabilities();
}

QString QtNotificationCenter::escapeMarkup(const QString& text) {
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the & of an entity just written is not escaped a second time.
    for (const QChar c : text) {
        if (c == u'&') out += QStringLiteral("&amp;");
        else if (c == u'<') out += QStringLiteral("&lt;");
        else if (c == u'>') out += QStringLiteral("&gt;");
        else out += c;
    }
    return out;
}

void QtNotificationCenter::askCapabilities() {
    auto message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    // As a child of this object the watcher dies with it, so no answer reaches a destroyed center.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<QStringList> reply = *call;
        // An error answer leaves bodyMarkup_ as it was, so bodies are still escaped.
        if (reply.isValid()) bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
        capabilitiesKnown_ = true;
        call->deleteLater();
    });
}

void QtNotificationCenter::deliverNotification(const UserNotification& notification) {
    if (!bus_.isConnected()) return;
    // While the application is the active one its delegate decides whether the
    // notification is shown at all.
    const bool active = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                        QGuiApplication::applicationState() == Qt::ApplicationActive;
    // With no delegate, or while another application is active, the notification goes out without
    // asking.
    if (active && delegate_ && !delegate_->shouldPresentNotification(notification)) return;

    const QString body = QString::fromStdString(notification.informativeText);
    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), true);
    auto message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Order and types must match the Notify signature: 0u is the unsigned id of a notification to
    // replace, and zero asks for a new one. The title is sent unescaped.
    message << applicationName_ << 0u << QString() << QString::fromStdString(notification.title)
            << (bodyMarkup_ ? escapeMarkup(body) : body) << QStringList() << hints << kServerDefaultTimeout;

    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    // The notification is captured by value because the caller's reference may be gone when the
    // answer comes.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this, notification](QDBusPendingCallWatcher* call) {
                         QDBusPendingReply<uint> reply = *call;
                         call->deleteLater();
                         if (reply.isError()) {
                             reportUnavailable(reply.error().message());
                             return;
                         }
                         // Allows the next failure to be logged: two failures, a success and
                         // another failure give two lines.
                         unavailableLogged_ = false;  // it works (again)
                         if (delegate_) delegate_->didDeliverNotification(reply.value(), notification);
                     });
}

void QtNotificationCenter::removeDeliveredNotification(std::uint32_t id) {
    if (!bus_.isConnected()) return;
    auto message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    message << static_cast<uint>(id);
    // The answer is of no interest (the user may have closed it already).
    bus_.asyncCall(message);
}

void QtNotificationCenter::reportUnavailable(const QString& why) {
    if (unavailableLogged_) return;
    unavailableLogged_ = true;
    logAs(LogDetail::Problem, "User notifications are not available: {}", why.toStdString());
}

}  // namespace kestrel::platform
