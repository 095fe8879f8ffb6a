// The port settings dialog: its list follows the usable-port registry, a pick takes
// effect at once, confirm starts a connection in order, cancel opens nothing.

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/config.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

// Drives the port settings dialog against fake serial ports and checks what it does to
// program-wide state. The tests fill the port registry, then either call reloadPorts for an update
// at once or wait for the dialog to notice the change by itself. A pick lands in state::selectPort
// and state::SelectSerial; done, or a click on the confirm button, opens the port, and the fakes
// count that in openCalls. SetUp clears the delegate's port and the selected one before it builds
// the dialog, and TearDown deletes the dialog before the base fixture is taken down.
class ConfigDialog : public LinkFixture {
protected:
    void SetUp() override {
        // Goes first, because the lines below use the fakes, the delegate and the registered
        // views.
        LinkFixture::SetUp();
        fakes.strings->entries = {{"Confirm", "Connect"}, {"Serial_port_start_initialization", "Starting"}};
        app::appdelegate->setSerialPort(nullptr);
        state::SelectSerial.reset();  // no connection and no pick yet
        view("ContrainerView_WaitView").setHidden(true);
        first = std::make_shared<platform::fakes::FakeSerialPort>("usb-first", "/dev/ttyUSB1");
        second = std::make_shared<platform::fakes::FakeSerialPort>("usb-second", "/dev/ttyUSB2");
        dialog = new app::Config;
        // With this attribute on, Qt deletes a widget once it closes. The tests still ask
        // isVisible after a click has closed the dialog, and TearDown deletes it, so it must be
        // off.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void TearDown() override {
        delete dialog;
        LinkFixture::TearDown();
    }

    // Looked up on each call, so the helpers also work after a test has put a new dialog in place
    // of the first.
    QComboBox* combo() { return dialog->findChild<QComboBox*>("portCombo"); }
    QPushButton* confirm() { return dialog->findChild<QPushButton*>("doneBT"); }

    std::shared_ptr<platform::fakes::FakeSerialPort> first, second;
    app::Config* dialog = nullptr;
};

TEST_F(ConfigDialog, ConfirmIsEnabledOnlyWhileThereIsAPortAndTheListFollowsTheRegistry) {
    EXPECT_FALSE(confirm()->isEnabled());
    EXPECT_EQ(combo()->count(), 0);

    state::allSerialPortsInfo = {first, second};
    // Runs the event loop until the condition holds or 3000 ms have passed. Nothing here calls
    // reloadPorts, so the dialog's own refresh has to fill the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo()->count() == 2; }, 3000));
    EXPECT_TRUE(confirm()->isEnabled());
    EXPECT_EQ(combo()->itemText(1), "usb-second");

    state::allSerialPortsInfo.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo()->count() == 0; }, 3000));
    EXPECT_FALSE(confirm()->isEnabled());
}

TEST_F(ConfigDialog, EachPortsTooltipShowsItsDeviceAsPlainText) {
    auto odd = std::make_shared<platform::fakes::FakeSerialPort>("usb-odd", "/tmp/<b>odd</b>");
    state::allSerialPortsInfo = {first, odd};
    dialog->reloadPorts();
    EXPECT_NE(combo()->itemData(0, Qt::ToolTipRole).toString().indexOf("/dev/ttyUSB1"), -1);
    const QString tip = combo()->itemData(1, Qt::ToolTipRole).toString();
    // Qt shows a tooltip that looks like markup as rich text. Unescaped, the path would lose its
    // tags and read /tmp/odd in part bold, which is not the device's name.
    EXPECT_NE(tip.indexOf("/tmp/&lt;b&gt;odd&lt;/b&gt;"), -1) << tip.toStdString();
}

TEST_F(ConfigDialog, APickTakesEffectAtOnceAndCancelOpensNothing) {
    state::allSerialPortsInfo = {first, second};
    dialog->reloadPorts();
    state::ToolbarFlag = "";
    // Positions count from zero, so 1 is the second port. The checks below must hold without any
    // confirm.
    dialog->comboBoxSelectionDidChange(1);
    EXPECT_EQ(state::SelectSerial, second);
    EXPECT_EQ(state::selectPort, 1);
    EXPECT_TRUE(fakes.log->contains("select=1,Value=usb-second"));

    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(first->openCalls + second->openCalls, 0);
    EXPECT_EQ(state::ToolbarFlag, "");
    EXPECT_TRUE(view("ContrainerView_WaitView").isHidden());
}

TEST_F(ConfigDialog, ConfirmShowsTheWaitDialogSetsTheStateThenOpensThePort) {
    state::allSerialPortsInfo = {first, second};
    state::CancelConnectFlag = "disconnect";  // an earlier attempt was given up
    dialog->reloadPorts();
    // A snapshot taken while the port is being opened. Checks made after the click would see only
    // the final values, not that the wait view, its text and both flags were in place before the
    // open.
    struct AtOpen {
        bool waitShown;
        std::string waitText;
        state::OptionalText toolbar, cancel;
    } atOpen{};
    first->onOpen = [&] {
        atOpen = {!view("ContrainerView_WaitView").isHidden(), text("WaitContent"), state::ToolbarFlag,
                  state::CancelConnectFlag};
    };
    first->reportOpen = false;  // a real port reports the open later, from its reader
    dialog->show();
    QTest::mouseClick(confirm(), Qt::LeftButton);

    EXPECT_EQ(first->openCalls, 1) << "without a pick the first usable port is opened";
    EXPECT_TRUE(atOpen.waitShown);
    EXPECT_EQ(atOpen.waitText, "Starting");
    EXPECT_EQ(atOpen.toolbar, "InitSerialPort");
    // The "disconnect" left by the earlier attempt must be gone by the time the port opens.
    EXPECT_EQ(atOpen.cancel, "");
    EXPECT_EQ(first->baudRate(), 115200);
    EXPECT_EQ(state::SelectSerial, first);
    // Comparing the whole vector demands exactly one pause, of 0.05.
    EXPECT_EQ(fakes.pause->pauses, std::vector<double>{0.05});
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ConfigDialog, ConfirmReusesAnEarlierPick) {
    state::allSerialPortsInfo = {first, second};
    // Only the remembered position is set and no selection is reported, so reloadPorts has to
    // choose the row from it.
    state::selectPort = 1;
    dialog->reloadPorts();
    EXPECT_EQ(combo()->currentIndex(), 1);
    dialog->done();
    EXPECT_EQ(second->openCalls, 1);
    EXPECT_EQ(first->openCalls, 0);
}

// Positions shift when a port goes away: the pick follows the port the user sees.
TEST_F(ConfigDialog, ThePickFollowsThePortWhenTheListChanges) {
    auto a = std::make_shared<platform::fakes::FakeSerialPort>("usb-a", "/dev/ttyUSB10");
    auto b = std::make_shared<platform::fakes::FakeSerialPort>("usb-b", "/dev/ttyUSB11");
    auto c = std::make_shared<platform::fakes::FakeSerialPort>("usb-c", "/dev/ttyUSB12");
    auto d = std::make_shared<platform::fakes::FakeSerialPort>("usb-d", "/dev/ttyUSB13");
    state::allSerialPortsInfo = {a, b, c, d};
    dialog->reloadPorts();
    dialog->comboBoxSelectionDidChange(1);

    // usb-b moves from position 1 to 0. A pick kept as the number 1 would now mean usb-c, so
    // selectPort has to become 0.
    state::allSerialPortsInfo = {b, c, d};  // usb-a was removed
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo()->count() == 3; }, 3000));
    EXPECT_EQ(combo()->currentText(), "usb-b");
    EXPECT_EQ(state::selectPort, 0);
    dialog->done();
    EXPECT_EQ(b->openCalls, 1);
    EXPECT_EQ(c->openCalls, 0);

    // No row stands for the pick any more. Both the combo and selectPort go to -1 instead of
    // sliding to usb-c, which now has position 0.
    state::allSerialPortsInfo = {c, d};  // the picked port itself went away
    dialog->reloadPorts();
    EXPECT_EQ(combo()->currentIndex(), -1) << "nothing is shown, so nothing is opened";
    EXPECT_EQ(state::selectPort, -1);
}

TEST_F(ConfigDialog, ARemovedLowerPortLeavesTheWorkingConnectionOnItsPort) {
    auto a = std::make_shared<platform::fakes::FakeSerialPort>("usb-a", "/dev/ttyUSB10");
    auto b = std::make_shared<platform::fakes::FakeSerialPort>("usb-b", "/dev/ttyUSB11");
    auto c = std::make_shared<platform::fakes::FakeSerialPort>("usb-c", "/dev/ttyUSB12");
    // The ports go into the platform fake here, not straight into the registry, since the removal
    // below is made through that fake's unplug.
    fakes.ports->ports = {a, b, c};
    auto launched = std::make_shared<app::AppDelegate>();
    launched->OSSerialInit();
    state::selectPort = 2;
    app::appdelegate->serialFormat();
    ASSERT_EQ(app::appdelegate->serialPort(), c);
    fakes.strings->entries["Serial_port_not_available"] = "Port gone";

    // usb-c moves from position 2 to 1 in a list of two, so a stale 2 would point past the end.
    fakes.ports->unplug({a});  // an unrelated port at a lower position
    view("ConnectStatus").setText("Connected");
    delete dialog;
    // A new dialog has seen neither the old list nor the pick, and must still find the port in
    // use.
    dialog = new app::Config;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(combo()->currentText(), "usb-c");
    dialog->done();
    EXPECT_EQ(c->openCalls, 2) << "the port in use is opened anew, as every confirm does";
    EXPECT_EQ(app::appdelegate->serialPort(), c);
    EXPECT_NE(text("ConnectStatus"), "Port gone");
}

// No port at the chosen position: the attempt ends before it starts, and a working
// connection stays as it is.
TEST_F(ConfigDialog, ConfirmAfterThePortWentAwayEndsTheAttemptAndKeepsTheConnection) {
    state::allSerialPortsInfo = {first};
    app::appdelegate->setSerialPort(first);
    first->reportOpen = false;
    first->open();
    // One port is listed, at position 0, so this is one past the end.
    state::selectPort = 1;
    fakes.strings->entries["Serial_port_not_available"] = "Port gone";
    dialog->done();
    // The one call is the test's own open above; done must add none.
    EXPECT_EQ(first->openCalls, 1);
    EXPECT_EQ(first->closeCalls, 0) << "the working connection stays open";
    EXPECT_TRUE(first->isOpen());
    EXPECT_EQ(app::appdelegate->serialPort(), first);
    EXPECT_EQ(text("ConnectStatus"), "Port gone");
    EXPECT_TRUE(view("ContrainerView_WaitView").isHidden()) << "no wait dialog for an attempt that ended";
    EXPECT_EQ(state::ToolbarFlag, "") << "no countdown for a port that is not there";
}

}  // namespace
}  // namespace kestrel::testing
