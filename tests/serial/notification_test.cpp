// The notification centre against a small notification service on the test's
// private session bus: Notify with the right fields, CloseNotification three seconds
// after delivery, markup escaped, and no service or no bus costing one log line.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdlib>

#include "app/app_delegate.h"
#include "platform/fakes/fakes.h"
#include "platform/qt/qt_notification_center.h"
#include "serial_test_support.h"
#include "state/shared_state.h"

namespace kestrel::test {

// Stands in for the desktop's notification daemon.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The fields stand in the order of the arguments of Notify(), which fills them by position. A
    // change to one needs the same change to the other.
    struct Call {
        QString application;
        uint replaces;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Call> notified;
    QList<uint> closed;
    // A test that wants other capabilities has to set them before makeCenter(), which waits until
    // the centre has its answer.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};

public slots:
    // Qt derives the D-Bus signature from the parameter types, so they have to stay as they are
    // for the centre's call to find this slot.
    uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        notified.push_back({application, replaces, icon, summary, body, actions, hints, timeout});
        // The call is stored first, so the first id is 101. Starting above 100 keeps these ids
        // apart from small counters such as 1, 2 and 3.
        return 100 + static_cast<uint>(notified.size());
    }
    void CloseNotification(uint id) { closed.push_back(id); }
    QStringList GetCapabilities() { return capabilities; }
    // Qt D-Bus sends the return value and the three non-const references back together, as four
    // results of one call.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("Kestrel tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("test-notifications");
    }
};

namespace {

std::size_t unavailableLines(const platform::fakes::CapturedLog& log) {
    return std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.rfind("User notifications are not available", 0) == 0;
    });
}

// The service and the centre sit on separate connections, so each call really crosses the bus, and
// the tests have to wait for its effect.
class Notifications : public testing::Test {
protected:
    void SetUp() override {
        // Keeps the tests off the desktop's own session bus, where the service name is normally
        // taken. An unset variable gives a null pointer, which ASSERT_STREQ reports as a plain
        // failure.
        ASSERT_STREQ(std::getenv("KESTREL_TEST_PRIVATE_BUS"), "1") << "no private session bus (dbus-run-session)";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        app::resetProgramState();
    }
    void TearDown() override {
        // Empty in the tests that run without a service.
        if (serviceBus) {
            serviceBus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            serviceBus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            // Frees the connection's name. While the name is in use, connectToBus() hands back the
            // existing connection instead of opening a new one.
            QDBusConnection::disconnectFromBus(QStringLiteral("notification-service"));
        }
        app::resetProgramState();
    }

    // Puts the service on the bus, on a connection of its own.
    void startService() {
        serviceBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-service")));
        // Registering fails if another owner holds the name. Tests call this before makeCenter(),
        // so that the service is there when the centre asks for its capabilities.
        ASSERT_TRUE(serviceBus->registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(serviceBus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                               QDBusConnection::ExportAllSlots));
    }

    // The centre, installed, once it has heard the service's capabilities.
    std::shared_ptr<platform::QtNotificationCenter> makeCenter() {
        // Works without a service too: capabilitiesKnown() is expected to turn true even when
        // nobody answers. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        auto center = std::make_shared<platform::QtNotificationCenter>(QDBusConnection::sessionBus());
        platform::services().notifications = center;
        EXPECT_TRUE(waitFor([&] { return center->capabilitiesKnown(); }));
        return center;
    }

    platform::fakes::FakeServices fakes;
    NotificationService service;
    // Declared after the service, so the connection is destroyed before the object that was
    // registered on it.
    std::unique_ptr<QDBusConnection> serviceBus;
};

TEST_F(Notifications, AppDelegateNotifiesAndClosesThreeSecondsAfterDelivery) {
    startService();
    auto center = makeCenter();
    auto delegate = std::make_shared<app::AppDelegate>();
    // Has to come before the notification is posted, since the removal timer is started from the
    // delivery report that the delegate receives.
    delegate->OSSerialInit();  // becomes the centre's delegate
    // The name holds all three characters that need escaping in markup: &, < and >.
    auto port = std::make_shared<platform::fakes::FakeSerialPort>("usb-a&b<c>", "/dev/x");
    delegate->postUserNotificationForConnectedPorts({port});

    ASSERT_TRUE(waitFor([&] { return service.notified.size() == 1; }));
    const auto& call = service.notified[0];
    EXPECT_EQ(call.application, "Kestrel");
    // 0 asks for a new notification rather than the replacement of an earlier one.
    EXPECT_EQ(call.replaces, 0u);
    EXPECT_EQ(call.summary, "Serial Port Connected");
    EXPECT_EQ(call.body, "Serial Port usb-a&amp;b&lt;c&gt; was connected to your Mac.");
    EXPECT_TRUE(call.actions.isEmpty());
    EXPECT_TRUE(call.hints.value(QStringLiteral("suppress-sound")).toBool()) << "no sound";
    // -1 leaves the display time to the service; the program closes the notification by its own
    // timer.
    EXPECT_EQ(call.timeout, -1);

    // Delivery reported with the service's id; the removal is due three seconds on.
    ASSERT_TRUE(waitFor([&] { return fakes.timers->pending() == 1; }));
    // The fake clock goes to 2.9 s, just short of the limit, and the 0.1 s further down completes
    // the 3.0 s.
    fakes.timers->advance(2.9);
    // A close request would arrive over the bus with some delay, so the empty list counts only
    // after the events have been processed.
    spinFor(100ms);
    EXPECT_TRUE(service.closed.isEmpty());
    fakes.timers->advance(0.1);
    ASSERT_TRUE(waitFor([&] { return service.closed.size() == 1; }));
    // The first id given out by Notify() is 100 + 1, so the centre has closed the notification by
    // the service's id.
    EXPECT_EQ(service.closed[0], 101u);
    EXPECT_EQ(unavailableLines(*fakes.log), 0u);
}

TEST_F(Notifications, ABodyIsSentPlainToAServiceWithoutMarkup) {
    // Without "body-markup" the body must arrive unescaped. The summary is expected as written,
    // even with its angle brackets.
    service.capabilities = {QStringLiteral("body")};
    startService();
    auto center = makeCenter();
    center->deliverNotification({"Title <b>", "usb-a&b<c>"});
    ASSERT_TRUE(waitFor([&] { return service.notified.size() == 1; }));
    EXPECT_EQ(service.notified[0].summary, "Title <b>");
    EXPECT_EQ(service.notified[0].body, "usb-a&b<c>");
}

TEST_F(Notifications, WithoutAServiceOneLogLineAndNothingElse) {
    auto center = makeCenter();
    // Counts the delivery reports, which must not come when no service has accepted a
    // notification.
    struct CountingDelegate : platform::NotificationCenterDelegate {
        void didDeliverNotification(std::uint32_t, const platform::UserNotification&) override { ++delivered; }
        bool shouldPresentNotification(const platform::UserNotification&) override { return true; }
        int delivered = 0;
    } delegate;
    center->setDelegate(&delegate);
    center->deliverNotification({"one", "first"});
    center->deliverNotification({"two", "second"});
    center->removeDeliveredNotification(7);
    ASSERT_TRUE(waitFor([&] { return unavailableLines(*fakes.log) == 1; }));
    // Three requests failed, so the additional time lets any further log lines arrive before the
    // count is checked again.
    spinFor(300ms);
    EXPECT_EQ(unavailableLines(*fakes.log), 1u);
    EXPECT_EQ(delegate.delivered, 0);
}

TEST_F(Notifications, WithoutABusOneLogLineAndNothingElse) {
    // No socket exists at this path, so the connection fails at once and the object remains
    // unconnected.
    const auto bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kestrel-test-bus"),
                                                   QStringLiteral("no-bus"));
    ASSERT_FALSE(bus.isConnected());
    // Used directly and not installed in the services, because makeCenter() always builds its
    // centre on the session bus.
    platform::QtNotificationCenter center(bus);
    center.deliverNotification({"one", "first"});
    center.removeDeliveredNotification(1);
    spinFor(100ms);
    // Two calls, the delivery and the removal, may cost only one line between them.
    EXPECT_EQ(unavailableLines(*fakes.log), 1u);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

}  // namespace
}  // namespace kestrel::test

#include "notification_test.moc"
