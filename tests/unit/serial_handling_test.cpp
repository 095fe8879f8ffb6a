// The controller's serial handling on fake ports: the usable-port registry, opening
// the chosen port, the port callbacks, hot-plug notices and their notifications.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "protocol/parameter_map.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

using platform::fakes::FakeSerialPort;

// The registry judges a port by its name, so a test can pair a usable-looking path with an
// unusable name, such as "USB-caps" on /dev/ttyUSB7. The pointer is shared because the registry,
// the chosen port and the test hold the same port at once.
std::shared_ptr<FakeSerialPort> makePort(const std::string& name, const std::string& path) {
    return std::make_shared<FakeSerialPort>(name, path);
}

// Two delegates are in play. The tests of start-up, menu commands and hot-plug notices act on the
// `delegate` made here, while the tests of opening, errors and removal act on the global
// app::appdelegate. Both work on the same global state words and port registry.
class SerialHandling : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        // Each test starts with an appdelegate that owns no port, so a port it holds later was
        // given to it by the test or by serialFormat().
        app::appdelegate->setSerialPort(nullptr);
        // This replaces the whole string table. The two notice texts carry %@ for the port name,
        // and the first also has a bare percent sign after it, which must come out unchanged:
        // "Port usb-A is here (100%)".
        fakes.strings->entries = {{"Serial Port Connected", "Connected"},
                                  {"Serial Port Disconnected", "Disconnected"},
                                  {"Serial Port %@ was connected to your Mac.", "Port %@ is here (100%)"},
                                  {"Serial Port %@ was disconnected from your Mac.", "Port %@ left"},
                                  {"Serial_port_start_initialization", "Starting"},
                                  {"Not_connect", "Not connected"}};
        delegate = std::make_shared<app::AppDelegate>();
    }

    // Names come in registry order with repeats kept, so one comparison checks membership, order
    // and double registration together.
    std::vector<std::string> registeredNames() {
        std::vector<std::string> names;
        for (const auto& port : state::allSerialPortsInfo) names.push_back(port->name());
        return names;
    }

    std::shared_ptr<app::AppDelegate> delegate;  // the application's delegate instance
};

// The prefix match is case-sensitive and must cope with names shorter than the prefix: "USB-caps"
// and "us" are both left out, as is "ttyS0". The two usable ports stand first and last in the
// list, so their order in the registry is checked across the skipped ones.
TEST_F(SerialHandling, OnlyPortsWhoseNameBeginsWithUsbAreRegisteredInCreationOrder) {
    fakes.ports->ports = {makePort("usb-A-if00", "/dev/ttyUSB0"), makePort("ttyS0", "/dev/ttyS0"),
                          makePort("USB-caps", "/dev/ttyUSB7"),  makePort("us", "/dev/us"),
                          makePort("usb-B-if00", "/dev/ttyUSB1")};
    delegate->OSSerialInit();
    EXPECT_EQ(registeredNames(), (std::vector<std::string>{"usb-A-if00", "usb-B-if00"}));
    EXPECT_TRUE(fakes.log->contains("Find Serial port usb-A-if00"));
    EXPECT_FALSE(fakes.log->contains("Find Serial port ttyS0"));
    // OSSerialInit() also makes this instance the delegate of the notification centre, which the
    // hot-plug tests below start from.
    EXPECT_EQ(fakes.notifications->delegate(), delegate.get());
}

TEST_F(SerialHandling, LaunchTitlesMenusClearsTheStateAndStartsSerialHandling) {
    // Every title by its own key: two swapped keys show up as two wrong titles.
    using Outlet = std::shared_ptr<platform::View> app::MenuOutlets::*;
    const std::pair<Outlet, const char*> titles[] = {
        {&app::MenuOutlets::kestrel, "kestrel"},           {&app::MenuOutlets::aboutkestrel, "about_kestrel"},
        {&app::MenuOutlets::quitkestrel, "quit_kestrel"},  {&app::MenuOutlets::tool, "tool"},
        {&app::MenuOutlets::rebootservo, "reboot_servo"},  {&app::MenuOutlets::resetservo, "reset_servo"},
        {&app::MenuOutlets::config, "config"},             {&app::MenuOutlets::port, "port_setting"},
        {&app::MenuOutlets::detectionmotor, "detection_motor"},
    };
    // Pointers to members let one table both create the views and check them afterwards. The
    // outlets must exist and the strings be entered before launch, since launch is what sets the
    // titles.
    for (const auto& [outlet, key] : titles) {
        delegate->menus.*outlet = std::make_shared<platform::fakes::InMemoryView>();
        fakes.strings->entries[key] = std::string("Title of ") + key;
    }
    // A leftover request and a missing command object are put in place first, so the checks after
    // launch prove that launch itself cleared the word and built the object.
    state::ToolbarFlag = "RebootServo";
    protocol::FunctionCMD.reset();
    fakes.ports->ports = {makePort("usb-A", "/dev/ttyUSB0")};
    delegate->applicationDidFinishLaunching();
    for (const auto& [outlet, key] : titles) {
        EXPECT_EQ((delegate->menus.*outlet)->text(), std::string("Title of ") + key) << key;
    }
    EXPECT_EQ(state::ToolbarFlag, "");
    EXPECT_EQ(state::returnSTR, "");
    EXPECT_NE(protocol::FunctionCMD, nullptr);
    // Launch registers the plugged-in port but chooses none. SelectSerial stays null until
    // serialFormat() takes the port at the selected index.
    EXPECT_EQ(state::allSerialPortsInfo.size(), 1u);
    EXPECT_EQ(state::SelectSerial, nullptr);
}

// The first request wins. Of the three commands in a row, the second and third find "RebootServo"
// in the word and leave it there, so a pending request is not overwritten.
TEST_F(SerialHandling, MenuCommandsPlaceTheirRequestOnlyWhileTheStateWordIsEmpty) {
    state::ToolbarFlag = "";
    delegate->RebootServo();
    delegate->ResetServo();
    delegate->DetectionMotro();
    EXPECT_EQ(state::ToolbarFlag, "RebootServo");
    // Emptying the word by hand plays the part of whoever takes up the request; after that the
    // command refused a moment ago goes through.
    state::ToolbarFlag = "";
    delegate->DetectionMotro();
    EXPECT_EQ(state::ToolbarFlag, "DetectionMotro");
}

// Opening the chosen port, recorded as one sequence of what the user and the MCU
// see: the port opened, pauses, the status line's texts and the frames written.
TEST_F(SerialHandling, OpeningTheChosenPortRunsTheStartSequenceInOrder) {
    auto chosen = makePort("usb-A", "/dev/ttyUSB0");
    chosen->reportOpen = false;  // a real port reports the open later, from its reader
    state::allSerialPortsInfo = {chosen};
    state::SelectSerial.reset();
    // The choice is an index into allSerialPortsInfo, so the list has to be filled before
    // serialFormat() looks the port up.
    state::selectPort = 0;
    view("ConnectStatus").setText("");

    std::vector<std::string> sequence;
    // Starts equal to the emptied status line, so the first event does not record a text change
    // that did not happen.
    std::string statusSeen;
    // The status line has no hook of its own. Its text is compared at each event, and a change is
    // recorded just before that event: "Starting", set after the 0.05 second pause, is noticed
    // when the 5 second pause begins. A text set after the last event would go unrecorded.
    auto note = [&](const std::string& event) {
        if (text("ConnectStatus") != statusSeen) {
            statusSeen = text("ConnectStatus");
            sequence.push_back("text " + statusSeen);
        }
        sequence.push_back(event);
    };
    chosen->onOpen = [&] { note("open"); };
    fakes.pause->onPause = [&](double seconds) { note(fmt::format("pause {}", seconds)); };
    chosen->onWrite = [&](const Bytes& block) { note("write " + hexText(frameOf(block))); };

    app::appdelegate->serialFormat();
    // With reportOpen off, open() does not call back, so the test delivers the callback itself,
    // after serialFormat() has returned. The 5 second pause and the frame belong to this second
    // half of the sequence.
    app::appdelegate->serialPortWasOpened(*chosen);
    const std::vector<std::string> expected = {"open", "pause 0.05", "text Starting", "pause 5", "write ff 04 90 fe"};
    EXPECT_EQ(sequence, expected);
    EXPECT_EQ(state::SelectSerial, chosen);
    EXPECT_EQ(chosen->baudRate(), 115200);
    EXPECT_EQ(chosen->delegate(), app::appdelegate.get());

    // Confirming again closes the port and opens it anew: a new servo connection.
    sequence.clear();
    // statusSeen still holds "Starting" from the first run, so the text set by the close counts as
    // a change.
    app::appdelegate->serialFormat();
    app::appdelegate->serialPortWasOpened(*chosen);
    EXPECT_EQ(chosen->closeCalls, 1);
    EXPECT_EQ(chosen->openCalls, 2);
    // "Not connected" comes from closing the port and is noticed at the next event, the second
    // open. Its place before "open" therefore shows that the close came first.
    EXPECT_EQ(sequence, (std::vector<std::string>{"text Not connected", "open", "pause 0.05", "text Starting",
                                                  "pause 5", "write ff 04 90 fe"}));
}

TEST_F(SerialHandling, OutsideAConnectionAttemptAnErrorIsOnlyLoggedAndAClosedPortShowsNotConnected) {
    auto chosen = makePort("usb-A", "/dev/ttyUSB0");
    app::appdelegate->setSerialPort(chosen);
    // The hidden wait view stands for no attempt under way; the next test shows the view and sets
    // "InitSerialPort" to get the other outcome from the same callback.
    view("ContrainerView_WaitView").setHidden(true);
    view("ConnectStatus").setText("");
    app::appdelegate->serialPortDidEncounterError(*chosen, platform::verbatim("permission denied"));
    EXPECT_TRUE(fakes.log->contains("Serial port usb-A encountered an error: permission denied"));
    EXPECT_EQ(text("ConnectStatus"), "");
    chosen->open();
    chosen->close();
    // The status line was still empty after the error, and the test does not call the closed
    // callback itself: the text follows from close() reporting to the port's delegate.
    EXPECT_EQ(text("ConnectStatus"), "Not connected");
}

// A port that cannot be opened (or written) while the user waits for the connection:
// the wait ends at once with the serial layer's reason, in the wait dialog and the
// status line in the chosen language, the log in English; the countdown stops.
TEST_F(SerialHandling, AnErrorOfThePortBeingConnectedEndsTheAttemptWithTheReason) {
    // The reason below is two sentences joined by the sentence_join text. The wait dialog gets
    // both, put in place of %@, while the status line keeps just the part before the join.
    fakes.strings->entries["Serial_port_error"] = "無法使用序列埠：%@";
    fakes.strings->entries["sentence_join"] = "。";
    auto chosen = makePort("usb-A", "/dev/ttyUSB0");
    auto other = makePort("usb-B", "/dev/ttyUSB1");
    chosen->failOpen = true;
    chosen->openError = {"忙碌：/dev/ttyUSB0 正被 ModemManager（PID 812）使用。請停止它，然後再試一次",
                         "busy: /dev/ttyUSB0 is in use by ModemManager (pid 812). Stop it, then try again"};
    state::allSerialPortsInfo = {chosen, other};
    state::SelectSerial.reset();
    state::selectPort = 0;
    view("ContrainerView_WaitView").setHidden(false);  // the confirm showed it
    // Hidden beforehand, so that a visible close button at the end can be put down to the error
    // handling.
    view("CloseButtonView").setHidden(true);
    view("WaitContent").setText("Starting");
    state::ToolbarFlag = "InitSerialPort";

    // An error of a port that is not the one being connected changes nothing.
    app::appdelegate->serialPortDidEncounterError(*other, platform::verbatim("busy"));
    EXPECT_EQ(state::ToolbarFlag, "InitSerialPort");

    // The failure arrives while serialFormat() is still running, so the whole attempt has ended by
    // the time it returns, and no callback is delivered by hand here.
    app::appdelegate->serialFormat();  // the fake reports its open error from open()
    EXPECT_TRUE(fakes.log->contains("Serial port usb-A encountered an error: " + chosen->openError.english));
    EXPECT_EQ(state::ToolbarFlag, "MotorInitFail") << "the countdown stops, the fields are disabled";
    EXPECT_EQ(text("WaitContent"), "無法使用序列埠：" + chosen->openError.shown) << "the reason and what to do";
    EXPECT_EQ(text("ConnectStatus"), "忙碌：/dev/ttyUSB0 正被 ModemManager（PID 812）使用")
        << "the one-line status shows the reason";
    EXPECT_FALSE(view("CloseButtonView").isHidden()) << "the user can close the wait dialog";
    EXPECT_FALSE(view("ContrainerView_WaitView").isHidden());
    // A failed open must not go on to the start sequence: no frame is written to the port.
    EXPECT_TRUE(chosen->written.empty());
}

TEST_F(SerialHandling, RemovalOfTheOwnedPortDropsItAndTellsTheUser) {
    auto chosen = makePort("usb-A", "/dev/ttyUSB0");
    // Keeps open() from reporting, so the start sequence with its status texts and frame does not
    // run in a test about removal.
    chosen->reportOpen = false;
    app::appdelegate->setSerialPort(chosen);
    chosen->open();
    app::appdelegate->serialPortWasRemovedFromSystem(*chosen);

    // The appdelegate gives up its pointer, closes the port and takes itself off as its delegate,
    // so the port cannot call back into it later. The local `chosen` keeps the port object alive
    // for these checks.
    EXPECT_EQ(app::appdelegate->serialPort(), nullptr);
    EXPECT_FALSE(chosen->isOpen());
    EXPECT_EQ(chosen->delegate(), nullptr);
    ASSERT_EQ(fakes.alerts->shown.size(), 1u);
    EXPECT_EQ(fakes.alerts->shown[0].message, "Serial Notice");
    EXPECT_EQ(fakes.alerts->shown[0].informative, "Serial Port Was Removed From PC.");
    EXPECT_TRUE(fakes.log->contains("AppDelegate serialPortWasRemovedFromSystem"));
    EXPECT_TRUE(fakes.log->contains("OK"));
}

// A request still waiting for the next tick when the port goes: nothing that would
// enable the fields or start work on the gone port is left for the tick.
TEST_F(SerialHandling, RemovalLeavesNoRequestForTheGonePort) {
    // Each pair is the word pending at removal and the word that must be left. Requests that need
    // the port are emptied, while words that only report something stay as they are.
    const std::pair<const char*, const char*> words[] = {
        {"MotorInitOK", "MotorInitFail"},  // the servo is not usable after all
        {"DetectionMotro", ""},
        {"RebootServo", ""},
        {"ResetServo", ""},
        {"MotorInitFail", "MotorInitFail"},
        {"UpdateMotorValue", "UpdateMotorValue"},  // shows a position the servo did report
        {"InitSerialPort", "InitSerialPort"},      // its countdown tells the user the attempt failed
        {"", ""},
    };
    for (const auto& [pending, left] : words) {
        // Every round needs a new port, because the removal in the round before made the
        // appdelegate drop its own.
        auto chosen = makePort("usb-A", "/dev/ttyUSB0");
        chosen->reportOpen = false;
        app::appdelegate->setSerialPort(chosen);
        chosen->open();
        // Set after the port is handed over and opened, so that just the removal stands between
        // this word and the check.
        state::ToolbarFlag = pending;
        app::appdelegate->serialPortWasRemovedFromSystem(*chosen);
        EXPECT_EQ(state::ToolbarFlag, left) << pending;
    }
}

TEST_F(SerialHandling, ConnectedPortsAreAnnouncedAndAUsableFirstPortRegisteredOnce) {
    // Runs with no ports present, so the registry starts empty and what it holds later came from
    // the plug-in notice.
    delegate->OSSerialInit();
    auto first = makePort("usb-A", "/dev/ttyUSB0");
    auto other = makePort("ttyS1", "/dev/ttyS1");
    fakes.ports->plugIn({first, other});

    ASSERT_EQ(fakes.notifications->delivered.size(), 2u);
    EXPECT_EQ(fakes.notifications->delivered[0].title, "Connected");
    EXPECT_EQ(fakes.notifications->delivered[0].informativeText, "Port usb-A is here (100%)");
    EXPECT_EQ(fakes.notifications->delivered[1].informativeText, "Port ttyS1 is here (100%)");
    // One alert covers the whole notice, however many ports it names, while each port gets its own
    // notification, usable or not.
    EXPECT_EQ(fakes.alerts->shown.size(), 1u);
    EXPECT_EQ(fakes.alerts->shown[0].informative, "Serial Port Was Connected From PC.");
    EXPECT_EQ(registeredNames(), std::vector<std::string>{"usb-A"}) << "seen by the hook and the notice: one entry";
    EXPECT_TRUE(fakes.log->contains("Ports were connected: (\n    usb-A,\n    ttyS1\n)"));

    // Each notification leaves the system's list 3 seconds after delivery.
    fakes.timers->advance(2.9);
    EXPECT_TRUE(fakes.notifications->removed.empty());
    // 2.9 + 0.2 = 3.1 seconds, just past the limit, so the two steps enclose it. The identifiers 1
    // and 2 go in the order of delivery.
    fakes.timers->advance(0.2);
    EXPECT_EQ(fakes.notifications->removed, (std::vector<std::uint32_t>{1, 2}));
}

// The alert depends on the first port of the notice alone: usb-B is usable but stands second, so
// it is registered without one.
TEST_F(SerialHandling, ANoticeWhoseFirstPortIsNotUsableShowsNoAlert) {
    delegate->OSSerialInit();
    fakes.ports->plugIn({makePort("ttyS1", "/dev/ttyS1"), makePort("usb-B", "/dev/ttyUSB1")});
    EXPECT_TRUE(fakes.alerts->shown.empty());
    EXPECT_EQ(registeredNames(), std::vector<std::string>{"usb-B"}) << "the hook still registers it";
}

TEST_F(SerialHandling, RemovingRegisteredPortsDropsThemAndEmptiesTheSettingFields) {
    auto a = makePort("usb-A", "/dev/ttyUSB0"), b = makePort("usb-B", "/dev/ttyUSB1");
    auto never = makePort("ttyS1", "/dev/ttyS1");
    fakes.ports->ports = {a, b, never};
    delegate->OSSerialInit();
    view("sID_value").setText("5");
    // A status field, unlike the setting above it, keeps its text when the ports go; it is only
    // disabled.
    view("PresentVolt_value").setText("74");

    // The unregistered port goes first, while the fields still hold their texts, so an unwanted
    // clearing would show.
    fakes.ports->unplug({never});
    EXPECT_EQ(text("sID_value"), "5") << "a port that was never registered only gets its notification";
    EXPECT_EQ(fakes.notifications->delivered.back().informativeText, "Port ttyS1 left");

    fakes.ports->unplug({a, b});
    EXPECT_TRUE(state::allSerialPortsInfo.empty());
    EXPECT_EQ(text("sID_value"), "");
    EXPECT_FALSE(view("sID_value").isEnabled());
    EXPECT_FALSE(view("CalibrationAngle_value").isEnabled());
    EXPECT_EQ(text("PresentVolt_value"), "74");
    for (const char* key : protocol::kStatusFieldKeys) EXPECT_FALSE(view(key).isEnabled()) << key;
    // One notification for the first unplugging and two for the second; the ports found by
    // OSSerialInit() gave none.
    EXPECT_EQ(fakes.notifications->delivered.size(), 3u);
}

}  // namespace
}  // namespace kestrel::testing
