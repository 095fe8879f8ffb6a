// End to end: the application controller with the real port manager and serial
// port, talking to kestrel-sim on a pseudo-terminal: open, init, detection, the read
// chain into the editor's fields, the write burst, reboot and reset, and the port
// going away.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "app/app_delegate.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "platform/serial/qt_port_manager.h"
#include "protocol/block_cutter.h"
#include "protocol/function.h"
#include "protocol/parameter_map.h"
#include "serial_test_support.h"
#include "state/shared_state.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// The simulated servo's factory settings, as the fields show them.
const std::vector<std::pair<const char*, const char*>> kFactoryFields = {
    {"sID_value", "1"},        {"ACK_value", "2"},       {"AlarmLED_value", "0"},  {"Torque_value", "1"},
    {"MaxTemp_value", "80"},   {"MinVolt_value", "60"},  {"MaxVolt_value", "90"},  {"MaxLoad_value", "400"},
    {"Kp_value", "200"},       {"Ki_value", "0"},        {"Kd_value", "50"},       {"OverTemp_value", "100"},
    {"OverVolt_value", "100"}, {"OverLoad_value", "100"}, {"CalibrationAngle_value", "0"},
};

// std::stoi throws on empty or non-numeric text, so a field that was not filled ends the test with
// an exception instead of passing as 0.
int numberIn(const std::string& key) { return std::stoi(view(key).text()); }

// Two controllers take part. The fixture's own delegate is the one launched on the port manager,
// while the global app::appdelegate opens the port in confirmPort(). Pauses, alerts, the log and
// the timers stay fakes, so the tests can read what was asked of them.
class EndToEnd : public testing::Test {
protected:
    // The order matters: the program state is reset before the views are registered, and the real
    // manager is put into the services before the delegate is launched.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        app::resetProgramState();
        registerEditorViews();
        platform::serial::ScanPlaces places;
        // Leaves the machine's own ports out. Only links in the temporary folder count, so
        // plugInSimulator() can wait for exactly one registered port.
        places.systemPorts = false;
        places.portFolders = {folder.path().toStdString()};
        manager = std::make_shared<platform::serial::QtPortManager>(
            places, std::make_shared<platform::serial::QtMainThreadExecutor>(), protocol::blockCutterFactory());
        platform::services().ports = manager;
        delegate = std::make_shared<app::AppDelegate>();
        delegate->applicationDidFinishLaunching();
        app::appdelegate = std::make_shared<app::AppDelegate>();
    }
    // Takes things down against the order of SetUp(): first the simulator, then the controller,
    // then the shared state that may still refer to ports, and last the fixture's hold on the
    // manager.
    void TearDown() override {
        sim.reset();
        delegate.reset();
        app::resetProgramState();
        manager.reset();
    }

    std::string linkPath() const { return folder.path().toStdString() + "/usb-kestrel-sim"; }

    // Starts the simulator and waits until its port is registered.
    void plugInSimulator(const QStringList& options = {}) {
        // Both the link's name and its folder come from linkPath(), which lies in the folder that
        // the manager scans. The wait for the registry is needed because confirmPort() picks the
        // port by its index.
        sim = std::make_unique<SimProcess>(linkPath(), options);
        ASSERT_TRUE(sim->started()) << "kestrel-sim did not start";
        ASSERT_TRUE(waitFor([] { return state::allSerialPortsInfo.size() == 1; }));
    }

    // What the port settings dialog does on confirm.
    void confirmPort() {
        // serialFormat() takes no arguments, so the choice is handed over in the shared state and
        // has to be set before the call. Index 0 is the simulator, the only registered port.
        state::CancelConnectFlag = "";
        state::ToolbarFlag = "InitSerialPort";
        state::selectPort = 0;
        app::appdelegate->serialFormat();
    }

    // The load field stands for the end of the chain. It keeps its text afterwards, so a test that
    // waits for a second chain has to empty it first; otherwise this is true at once.
    bool chainDone() const { return !state::ObjectDictionaryArray.find("PresentLoad_value")->text().empty(); }

    // The init command followed by one read request for each item, 21 lines in all. The item
    // number is written as two hex digits: item 10 gives "RX ff 05 91 0a fe" and item 20 gives "RX
    // ff 05 91 14 fe".
    std::vector<std::string> expectedChain() const {
        std::vector<std::string> lines{"RX ff 04 90 fe"};
        for (int item = 1; item <= 20; ++item) lines.push_back(fmt::format("RX ff 05 91 {:02x} fe", item));
        return lines;
    }

    std::size_t alertsWithMessage(const std::string& message) const {
        return std::count_if(fakes.alerts->shown.begin(), fakes.alerts->shown.end(),
                             [&](const auto& alert) { return alert.message == message; });
    }

    // rfind with position 0 tests for a prefix only. A log line that starts this way is taken as
    // the sign that a reply reached the handler in pieces.
    bool brokenFrameLogged() const {
        return std::any_of(fakes.log->lines.begin(), fakes.log->lines.end(),
                           [](const auto& line) { return line.rfind("ContentArray=", 0) == 0; });
    }

    // Declared first and so destroyed last: the fakes outlive the manager, the controller and the
    // simulator below.
    platform::fakes::FakeServices fakes;
    QTemporaryDir folder;
    std::shared_ptr<platform::serial::QtPortManager> manager;
    std::shared_ptr<app::AppDelegate> delegate;
    std::unique_ptr<SimProcess> sim;
};

// The parameter is one command line option for the simulator, or an empty string for a run without
// options.
class ReadChain : public EndToEnd, public testing::WithParamInterface<const char*> {};

TEST_P(ReadChain, OpenInitDetectAndReadAllTwentyItems) {
    QStringList options;
    // The first character of an empty string is its terminator, so in that case no argument is
    // passed at all.
    if (*GetParam()) options << GetParam();
    plugInSimulator(options);
    confirmPort();
    ASSERT_TRUE(waitFor([&] { return chainDone(); })) << testing::PrintToString(sim->lines());

    // The fake records the pauses in order without waiting them out. The whole list is compared,
    // so an extra pause or another order fails too.
    EXPECT_EQ(fakes.pause->pauses, (std::vector<double>{0.05, 5.0}));
    EXPECT_EQ(state::CanUseKestrel, "true");
    EXPECT_EQ(state::ToolbarFlag, "MotorInitOK");
    EXPECT_EQ(view("ConnectStatus").text(), "COM_Connect_P1usb-kestrel-sim");
    EXPECT_TRUE(view("ContrainerView_WaitView").isHidden());
    for (const auto& [key, text] : kFactoryFields) EXPECT_EQ(view(key).text(), text) << key;
    EXPECT_EQ(state::textFieldValue["kp"], "200");
    EXPECT_EQ(view("StatusError_value").text(), "0 Items");
    EXPECT_EQ(view("StatusDetail_value").text(), "0 Items");  // torque off after power-up
    // Live readings are checked against ranges with both ends included, unlike the settings above,
    // which must match exactly.
    EXPECT_GE(numberIn("PresentVolt_value"), 65);
    EXPECT_LE(numberIn("PresentVolt_value"), 80);
    EXPECT_GE(numberIn("PresentTemp_value"), 20);
    EXPECT_LE(numberIn("PresentTemp_value"), 45);
    EXPECT_LE(numberIn("PresentLoad_value"), 10);

    // Compares the complete list in order, so a skipped, repeated or additional request fails, not
    // just a wrong one.
    EXPECT_EQ(sim->linesStartingWith("RX "), expectedChain());
    EXPECT_FALSE(brokenFrameLogged()) << "every reply reached the handler as one block";
}

// Runs the test once per option. The names are given by hand because a test name may not contain
// the dashes of "--split".
INSTANTIATE_TEST_SUITE_P(Simulator, ReadChain, testing::Values("", "--split"), [](const auto& info) {
    return std::string(*info.param ? "SplitReplies" : "WholeReplies");
});

TEST_F(EndToEnd, WriteBurstWhileBlockedThenRebootAndReset) {
    plugInSimulator();
    confirmPort();
    ASSERT_TRUE(waitFor([&] { return chainDone(); }));

    // The two values differ from the factory ones, 200 and 0, so reading them back later shows
    // that they were stored. The -5 also takes a negative number through the round trip.
    view("Kp_value").setText("321");
    view("CalibrationAngle_value").setText("-5");
    // The write-all command: fifteen writes, each followed by a real 0.1 s pause of
    // the main thread, so that the replies pile up and come in after the burst.
    fakes.pause->onPause = [](double seconds) {
        // Sleeping on the main thread keeps its event loop from running, so no reply is handled
        // between two writes. Fifteen pauses make about 1.5 s.
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    };
    for (int item = 1; item <= 15; ++item) {
        protocol::FunctionCMD->WriteMotorParameter(item);
        platform::services().pause->pause(0.1);
    }
    // Without this, later pauses in the same test would really block as well.
    fakes.pause->onPause = nullptr;
    // 0f is item 15, the last of the burst. This shows that the simulator has answered; the next
    // wait covers the program's handling of that answer.
    ASSERT_TRUE(waitFor([&] { return sim->linesStartingWith("TX ff 05 92 0f fe").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return alertsWithMessage("SetOK") == 1; }));
    // Leaves time for a surplus alert. The wait above ends at the first one and could not tell one
    // from several.
    spinFor(200ms);
    EXPECT_EQ(alertsWithMessage("SetOK"), 1u);
    EXPECT_FALSE(brokenFrameLogged()) << "fifteen replies after the burst, fifteen blocks";

    // Reboot: the written values stuck.
    view("Kp_value").setText("");
    // Makes chainDone() false again, so that the wait below is for the new chain. The emptied Kp
    // field likewise has to be filled from the servo.
    view("PresentLoad_value").setText("");
    protocol::FunctionCMD->Reboot_Servo();
    ASSERT_TRUE(waitFor([&] { return chainDone(); }));
    EXPECT_EQ(view("Kp_value").text(), "321");
    EXPECT_EQ(view("CalibrationAngle_value").text(), "-5");

    // Factory reset: they are gone.
    view("PresentLoad_value").setText("");
    // Kp_value still shows 321 here, so the 200 below can only come from a fresh read.
    protocol::FunctionCMD->ResetServotoDefaultSetting();
    ASSERT_TRUE(waitFor([&] { return chainDone(); }));
    EXPECT_EQ(view("Kp_value").text(), "200");
    EXPECT_EQ(view("CalibrationAngle_value").text(), "0");
}

TEST_F(EndToEnd, AReadErrorStopsTheChainWithItsMessage) {
    // Lets the simulator answer the read of item 7 with an error. Item 6 still fills
    // MinVolt_value, while MaxVolt_value, the seventh field, stays empty.
    plugInSimulator({"--error", "7"});
    confirmPort();
    ASSERT_TRUE(waitFor([&] { return !view("errormsg").text().empty(); }));
    // Gives a wrongly continued chain the time to send its next request; without it, item 7 could
    // be the last line merely because item 8 had not arrived yet.
    spinFor(200ms);
    EXPECT_EQ(view("errormsg").text(), "Packet Timerout");
    EXPECT_EQ(view("MinVolt_value").text(), "60");
    EXPECT_EQ(view("MaxVolt_value").text(), "");
    EXPECT_EQ(sim->linesStartingWith("RX ").back(), "RX ff 05 91 07 fe");
}

TEST_F(EndToEnd, NotConnectedNoticeEmptiesTheSettingFields) {
    plugInSimulator({"--not-connected"});
    // Fills the fields beforehand, since fields that were empty from the start would prove
    // nothing.
    for (const char* key : protocol::kSettingFieldKeys) view(key).setText("42");
    confirmPort();
    ASSERT_TRUE(waitFor([&] { return view("ConnectStatus").text() == "Not_connect"; }));
    for (const char* key : protocol::kSettingFieldKeys) {
        EXPECT_EQ(view(key).text(), "") << key;
        EXPECT_FALSE(view(key).isEnabled()) << key;
    }
    // One line was sent in the whole run, so no read request was answered.
    EXPECT_EQ(sim->linesStartingWith("TX "), std::vector<std::string>{"TX 00"});
}

TEST_F(EndToEnd, TheSimulatorGoingAwayIsTheRemovalPath) {
    plugInSimulator();
    confirmPort();
    ASSERT_TRUE(waitFor([&] { return chainDone(); }));
    ASSERT_TRUE(sim->terminate());
    // symlink_status looks at the link itself. A plain exists() would follow it and also report a
    // leftover link with no target as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkPath()))) << "the simulator removes its link";

    // The removal of the open port and the update of the registry are waited for separately, so
    // the test does not depend on which comes first.
    ASSERT_TRUE(waitFor([&] { return fakes.log->contains("AppDelegate serialPortWasRemovedFromSystem"); }));
    ASSERT_TRUE(waitFor([] { return state::allSerialPortsInfo.empty(); }));
    EXPECT_FALSE(app::appdelegate->serialPort());
    ASSERT_FALSE(fakes.alerts->shown.empty());
    // Searches all alerts because plugging in has already shown one of its own.
    const auto removed = std::find_if(fakes.alerts->shown.begin(), fakes.alerts->shown.end(), [](const auto& alert) {
        return alert.informative == "Serial Port Was Removed From PC.";
    });
    EXPECT_NE(removed, fakes.alerts->shown.end());
    EXPECT_EQ(view("ConnectStatus").text(), "Not_connect");
    EXPECT_EQ(view("sID_value").text(), "");
    EXPECT_FALSE(view("sID_value").isEnabled());
}

TEST_F(EndToEnd, UnplugAfterPullsThePortAndEnds) {
    // Starts the process directly: plugInSimulator() also waits for registration, which this test
    // does not need for a port that lasts half a second.
    sim = std::make_unique<SimProcess>(linkPath(), QStringList{"--unplug-after", "0.5"});
    ASSERT_TRUE(sim->started());
    ASSERT_TRUE(sim->waitForExit());
    EXPECT_EQ(sim->linesStartingWith("UNPLUG").size(), 1u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkPath())));
}

}  // namespace
}  // namespace kestrel::test
