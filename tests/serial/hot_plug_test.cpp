// Hot-plug with the real port manager and a temporary port folder: links that come
// and go give the connected and disconnected handling of the application controller,
// its registry, its alerts, its notifications and the setting fields.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

#include "app/app_delegate.h"
#include "platform/main_thread_gate.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "platform/serial/qt_port_manager.h"
#include "protocol/block_cutter.h"
#include "protocol/parameter_map.h"
#include "serial_test_support.h"
#include "state/shared_state.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;
using platform::serial::QtPortManager;

// Keeps the registry's order, so the tests can check the order along with the names.
std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    for (const auto& port : state::allSerialPortsInfo) names.push_back(port->name());
    return names;
}

// A port is played by a symbolic link in the temporary folder that points to a pseudo-terminal.
// Making or removing the link is the plugging, and the terminal behind it stays open throughout.
class HotPlug : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // A skip here keeps the test body from running, but TearDown() still runs. It copes with
        // that because resetting an empty pointer does nothing.
        if (!a.valid() || !b.valid() || !c.valid()) GTEST_SKIP() << "no pseudo-terminals on this system";
        app::resetProgramState();
        registerEditorViews();
        // Gives each setting field a text, so that a test can tell emptied fields from untouched
        // ones.
        for (const char* key : protocol::kSettingFieldKeys) view(key).setText("42");
    }
    void TearDown() override {
        delegate.reset();
        app::resetProgramState();
        manager.reset();
    }

    // Starts the manager on the folder and the controller's serial handling on it.
    void launch(const std::string& portFolder) {
        // Kept apart from SetUp() so that a test can make links first and have them count as
        // present at start, or pass a folder that does not exist yet.
        platform::serial::ScanPlaces places;
        places.systemPorts = false;
        places.portFolders = {portFolder};
        manager = std::make_shared<QtPortManager>(places, std::make_shared<platform::serial::QtMainThreadExecutor>(),
                                                  protocol::blockCutterFactory());
        // Lets go of the fake port manager before the real one takes its place in the services.
        // The controller is launched only after that.
        fakes.ports.reset();
        platform::services().ports = manager;
        delegate = std::make_shared<app::AppDelegate>();
        delegate->applicationDidFinishLaunching();
    }
    // The link's file name becomes the port's name. create_symlink throws if the name is taken, so
    // a port has to be unplugged before it is plugged in again.
    void plug(const std::string& name, const TestPty& pty) {
        fs::create_symlink(pty.slavePath(), fs::path(folderPath()) / name);
    }
    // Removes the link and not what it points to, so the same pseudo-terminal can be plugged in
    // again.
    void unplug(const std::string& name) { fs::remove(fs::path(folderPath()) / name); }
    std::string folderPath() const { return folder.path().toStdString(); }

    // Counts by the informative text, which sets these alerts apart from the one for a removed
    // port.
    std::size_t connectedAlerts() const {
        return std::count_if(fakes.alerts->shown.begin(), fakes.alerts->shown.end(), [](const auto& alert) {
            return alert.informative == "Serial Port Was Connected From PC.";
        });
    }

    platform::fakes::FakeServices fakes;
    QTemporaryDir folder;
    // Declared before the manager and the controller, so the terminals are destroyed after both.
    TestPty a, b, c;
    std::shared_ptr<QtPortManager> manager;
    std::shared_ptr<app::AppDelegate> delegate;
};

TEST_F(HotPlug, PortsPresentAtStartAreRegisteredInOrderWithoutNotices) {
    // The links are made out of order on purpose: usb-b comes before usb-a, yet the registry is
    // expected in name order. ttyS7 is found in the folder but must not be registered.
    plug("usb-b", b);
    plug("usb-a", a);
    plug("ttyS7", c);
    launch(folderPath());
    EXPECT_EQ(registeredNames(), (std::vector<std::string>{"usb-a", "usb-b"}));
    EXPECT_TRUE(fakes.log->contains("Find Serial port usb-a"));
    EXPECT_FALSE(fakes.log->contains("Find Serial port ttyS7"));
    // The checks below expect that nothing happened, so they mean something only after a late scan
    // has had its chance.
    spinFor(2 * QtPortManager::kSettleTime + 100ms);  // past any scan that start-up could set off
    EXPECT_TRUE(fakes.alerts->shown.empty());
    EXPECT_TRUE(fakes.notifications->delivered.empty());
    EXPECT_TRUE(std::none_of(fakes.log->lines.begin(), fakes.log->lines.end(),
                             [](const auto& line) { return line.rfind("Ports were connected", 0) == 0; }));
    EXPECT_EQ(registeredNames(), (std::vector<std::string>{"usb-a", "usb-b"}));
}

TEST_F(HotPlug, PluggingInAnnouncesAlertsAndRegisters) {
    launch(folderPath());
    plug("usb-a", a);
    // Waits for the alert and then checks the registry, the log and the notification without
    // further waiting, so all of them have to be done by the time the alert is shown.
    ASSERT_TRUE(waitFor([&] { return connectedAlerts() == 1; }));
    EXPECT_EQ(fakes.alerts->shown[0].message, "Serial Notice");
    EXPECT_EQ(registeredNames(), std::vector<std::string>{"usb-a"});
    EXPECT_TRUE(fakes.log->contains("Ports were connected: (\n    usb-a\n)"));
    ASSERT_EQ(fakes.notifications->delivered.size(), 1u);
    EXPECT_EQ(fakes.notifications->delivered[0].title, "Serial Port Connected");
    EXPECT_EQ(fakes.notifications->delivered[0].informativeText, "Serial Port usb-a was connected to your Mac.");

    // Two at once: one notice, two notifications in the notice's order, one alert.
    plug("usb-c", c);
    // Made right after usb-c, so that both fall into one change. The notifications are expected as
    // b, then c, which shows that the order is by name and not by time.
    plug("usb-b", b);
    // One notification from the first port plus two from this pair.
    ASSERT_TRUE(waitFor([&] { return fakes.notifications->delivered.size() == 3; }));
    EXPECT_EQ(fakes.notifications->delivered[1].informativeText, "Serial Port usb-b was connected to your Mac.");
    EXPECT_EQ(fakes.notifications->delivered[2].informativeText, "Serial Port usb-c was connected to your Mac.");
    EXPECT_EQ(registeredNames(), (std::vector<std::string>{"usb-a", "usb-b", "usb-c"}));
    // Time for a second alert for the pair to turn up. The total has to stay at 2: one for usb-a
    // and one for the two ports together.
    spinFor(300ms);
    EXPECT_EQ(connectedAlerts(), 2u);

    // Each notification leaves the list three seconds after delivery.
    fakes.timers->advance(3.0);
    // The fake clock stood still during the waits above, so a single step of 3.0 makes all three
    // removals due, in the order of delivery.
    EXPECT_EQ(fakes.notifications->removed, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(HotPlug, APortThatIsNotUsableOnlyGetsItsNotification) {
    launch(folderPath());
    plug("ttyACM9", a);
    ASSERT_TRUE(waitFor([&] { return fakes.notifications->delivered.size() == 1; }));
    // The notification has arrived by now; the extra time is for an alert that must not follow.
    spinFor(300ms);
    EXPECT_EQ(connectedAlerts(), 0u);
    EXPECT_TRUE(state::allSerialPortsInfo.empty());
}

TEST_F(HotPlug, UnpluggingARegisteredPortDropsItAndEmptiesTheFields) {
    plug("usb-a", a);
    plug("usb-b", b);
    plug("ttyS7", c);
    launch(folderPath());
    // Three links were made, but ttyS7 is not registered, hence 2.
    ASSERT_EQ(state::allSerialPortsInfo.size(), 2u);
    // Not one of the setting fields filled in SetUp(), so it needs its own text for the last
    // check.
    view("PresentVolt_value").setText("42");

    // A port that was never registered: its notification, nothing else.
    unplug("ttyS7");
    ASSERT_TRUE(waitFor([&] { return fakes.notifications->delivered.size() == 1; }));
    EXPECT_EQ(fakes.notifications->delivered[0].informativeText, "Serial Port ttyS7 was disconnected from your Mac.");
    // The fields are emptied only for a registered port, so the 42 has to survive this removal.
    EXPECT_EQ(view("sID_value").text(), "42");

    // Both links go in quick succession, so that one log line names the two ports.
    unplug("usb-a");
    unplug("usb-b");
    ASSERT_TRUE(waitFor([&] { return state::allSerialPortsInfo.empty(); }));
    EXPECT_TRUE(fakes.log->contains("Ports were disconnected: (\n    usb-a,\n    usb-b\n)"));
    // One for ttyS7 and one for each of the two registered ports.
    EXPECT_EQ(fakes.notifications->delivered.size(), 3u);
    EXPECT_EQ(fakes.notifications->delivered[1].title, "Serial Port Disconnected");
    for (const char* key : protocol::kSettingFieldKeys) {
        EXPECT_EQ(view(key).text(), "") << key;
        EXPECT_FALSE(view(key).isEnabled()) << key;
    }
    EXPECT_EQ(view("PresentVolt_value").text(), "42") << "the status fields keep their texts";
}

TEST_F(HotPlug, AHeldPortComesBackAsTheSameObject) {
    plug("usb-a", a);
    launch(folderPath());
    ASSERT_EQ(state::allSerialPortsInfo.size(), 1u);
    // This shared pointer keeps the port object alive after the registry has dropped it.
    state::SelectSerial = state::allSerialPortsInfo[0];  // the port the user chose

    unplug("usb-a");
    ASSERT_TRUE(waitFor([&] { return state::allSerialPortsInfo.empty(); }));
    plug("usb-a", a);
    ASSERT_TRUE(waitFor([&] { return state::allSerialPortsInfo.size() == 1; }));
    // Compares the pointers, so an equal name on a new object would not be enough.
    EXPECT_EQ(state::allSerialPortsInfo[0], state::SelectSerial)
        << "the object still held is handed out again; the connected handler registers it";

    // A port nobody holds any more is let go, and comes back as a new object.
    std::weak_ptr<platform::SerialPort> before = state::allSerialPortsInfo[0];
    // Has to come before the unplugging: the object can only expire once the test holds no
    // reference to it.
    state::SelectSerial.reset();
    unplug("usb-a");
    ASSERT_TRUE(waitFor([&] { return state::allSerialPortsInfo.empty(); }));
    // Shows that the manager does not keep a port alive that has gone and that nobody uses.
    EXPECT_TRUE(before.expired());
    plug("usb-a", a);
    ASSERT_TRUE(waitFor([&] { return state::allSerialPortsInfo.size() == 1; }));
    // An expired weak pointer stays expired, so the port now registered must be another object.
    // Comparing addresses would be less certain, as a freed address can be used again.
    EXPECT_TRUE(before.expired());
}

// The removal path that has no hang-up: the port's entry leaves its folder while the
// device behind it stays (a link taken away, udev renaming a by-id entry).
TEST_F(HotPlug, AnOpenPortWhoseEntryVanishesWhileItsDeviceStaysIsRemoved) {
    plug("usb-a", a);
    launch(folderPath());
    // As a second controller beside the launched one, this is the instance that opens the port and
    // must notice the loss.
    app::appdelegate = std::make_shared<app::AppDelegate>();
    state::selectPort = 0;
    app::appdelegate->serialFormat();
    ASSERT_TRUE(waitFor([&] { return fakes.pause->pauses.size() == 2; })) << "open, then the 5 s pause";
    // Reads at the terminal's other end what the program wrote to the port.
    const auto init = a.read(4);
    EXPECT_EQ(init, (std::vector<std::uint8_t>{0xFF, 0x04, 0x90, 0xFE})) << "the init command went out";
    // Holds the port beyond its removal, so that isOpen() can still be asked after the controller
    // has let go of it.
    const auto opened = app::appdelegate->serialPort();
    ASSERT_TRUE(opened && opened->isOpen());

    // The terminal gives no hang-up, since only its link goes. The missing entry in the folder is
    // the only sign of the removal.
    unplug("usb-a");
    ASSERT_TRUE(waitFor([&] { return fakes.log->contains("AppDelegate serialPortWasRemovedFromSystem"); }));
    EXPECT_TRUE(a.valid()) << "the device itself is still there";
    EXPECT_EQ(app::appdelegate->serialPort(), nullptr);
    EXPECT_FALSE(opened->isOpen());
    EXPECT_TRUE(std::any_of(fakes.alerts->shown.begin(), fakes.alerts->shown.end(), [](const auto& alert) {
        return alert.informative == "Serial Port Was Removed From PC.";
    }));
    EXPECT_TRUE(state::allSerialPortsInfo.empty());
}

TEST_F(HotPlug, NoticesWaitWhileAnAlertIsOpen) {
    launch(folderPath());
    bool secondPlugged = false;
    std::size_t noticesDuringAlert = 0;
    // Runs while the first alert is being shown, and plugs in a second port from there.
    fakes.alerts->onShow = [&](const platform::Alert&) {
        // The second port's own alert calls this function again; without the flag it would try to
        // make the same link twice.
        if (secondPlugged) return;
        secondPlugged = true;
        // Counts from here because the first port's notification may already be among those
        // delivered.
        const auto before = fakes.notifications->delivered.size();
        plug("usb-b", b);
        spinFor(600ms);  // the alert's event loop runs; the change is seen but must wait
        noticesDuringAlert = fakes.notifications->delivered.size() - before;
    };
    plug("usb-a", a);
    // The second alert can come only from usb-b, so its notice was put off and not lost.
    ASSERT_TRUE(waitFor([&] { return connectedAlerts() == 2; }));
    EXPECT_EQ(noticesDuringAlert, 0u);
    EXPECT_EQ(registeredNames(), (std::vector<std::string>{"usb-a", "usb-b"}));
}

TEST_F(HotPlug, APortFolderMadeLaterIsWatched) {
    const std::string later = folderPath() + "/not/yet";
    // Neither "not" nor "not/yet" exists at this point, so the manager starts with nothing to
    // scan.
    launch(later);
    fs::create_directories(later);
    // The link follows at once, so it may be in place before the manager has noticed the new
    // folder. It has to be found either way.
    fs::create_symlink(a.slavePath(), fs::path(later) / "usb-late");
    ASSERT_TRUE(waitFor([&] { return state::allSerialPortsInfo.size() == 1; }));
    EXPECT_EQ(state::allSerialPortsInfo[0]->name(), "usb-late");
}

}  // namespace
}  // namespace kestrel::test
