// The confirmation and wait dialogs inside the editor window: their registry entries
// and texts, their buttons, and the mouse events they keep from the dial behind them.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/connect_at_start.h"
#include "app/connection_attempt.h"
#include "dialogs/embedded_dialogs.h"
#include "dialogs/msg_main.h"
#include "dialogs/wait_main.h"
#include "editor_fixture.h"
#include "protocol/diagnose_offer.h"

namespace kestrel::widget_tests {
namespace {

class EmbeddedDialogs : public EditorTest {
protected:
    void SetUp() override {
        services.strings->entries = {{"reboot", "Reboot the servo?"},  {"reset", "Reset the servo?"},
                                     {"warning", "Warning"},            {"Confirm", "Confirm"},
                                     {"CancelBT", "Cancel"},            {"Serial_port_start_initialization", "Starting"},
                                     {"wait_title_connecting", "Connecting"}, {"wait_title_failed", "Cannot connect"},
                                     {"Please_choose_COM_Port_and_Connect_to_device", "Choose a port"},
                                     {"Serial_port_error", "Cannot use the port: %@"},
                                     {"connect_port_missing", "there is no port %@. The ports: %@."}};
        EditorTest::SetUp();
        dialogs = dialogs::embedDialogs(editor.get());
        editor->resize(1024, 768);
        editor->show();
        port = attachPort();
    }

    QAbstractButton* button(QWidget* dialog, const char* name) { return dialog->findChild<QAbstractButton*>(name); }
    QWidget* msgContainer() { return child("ContrainerView_MsgView"); }
    QWidget* waitContainer() { return child("ContrainerView_WaitView"); }

    void requestConfirmation(const char* word) {
        state::CanUseKestrel = "true";
        state::ToolbarFlag = word;
        editor->update();
        ASSERT_FALSE(msgContainer()->isHidden());
    }

    dialogs::EmbeddedDialogs dialogs;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
};

TEST_F(EmbeddedDialogs, RegisterTheirViewsAfterTheEditorsAndShowTheirTexts) {
    const auto keys = state::ObjectDictionaryArray.keys();
    ASSERT_EQ(keys.size(), 30u);
    EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
              (std::vector<std::string>{"_MsgContent", "WaitContent", "CloseButtonView"}));
    EXPECT_EQ(dialogs.confirmation->MsgTittle()->text(), "Warning");
    EXPECT_EQ(dialogs.wait->WaitTittle()->text(), "Connecting");
    EXPECT_EQ(dialogs.wait->WaitContent()->text(), "Starting");
    EXPECT_TRUE(dialogs.wait->CloseButtonView()->isHidden());
    EXPECT_EQ(state::CancelConnectFlag, "") << "replies are processed once the wait dialog is built";
}

TEST_F(EmbeddedDialogs, ConfirmSendsExactlyOneRebootOrResetAndHidesTheDialog) {
    const std::pair<const char*, std::uint8_t> cases[] = {{"RebootServo", 0x94}, {"ResetServo", 0x95}};
    for (const auto& [word, code] : cases) {
        port->written.clear();
        requestConfirmation(word);
        QTest::mouseClick(button(dialogs.confirmation, "okButton"), Qt::LeftButton);
        ASSERT_EQ(port->written.size(), 1u) << word;
        EXPECT_EQ(port->written[0][2], code);
        EXPECT_TRUE(msgContainer()->isHidden());
        EXPECT_TRUE(services.log->contains("ok"));
        auto* label = dialogs.confirmation->findChild<QLabel*>("ok_lab");
        EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(Qt::black))
            << "the confirm button turns its label (tag 1000) black";
    }
}

TEST_F(EmbeddedDialogs, CancelAndCloseSendNothing) {
    for (const char* name : {"cancelButton", "closeButton"}) {
        requestConfirmation("ResetServo");
        QTest::mouseClick(button(dialogs.confirmation, name), Qt::LeftButton);
        EXPECT_TRUE(msgContainer()->isHidden()) << name;
    }
    EXPECT_TRUE(port->written.empty());
    EXPECT_TRUE(services.log->contains("cancel"));
}

TEST_F(EmbeddedDialogs, EscapeAnswersTheConfirmationAsCancelOnlyWhileItIsShown) {
    QApplication::setActiveWindow(editor.get());
    requestConfirmation("RebootServo");
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_TRUE(msgContainer()->isHidden());
    EXPECT_TRUE(services.log->contains("cancel"));
    EXPECT_TRUE(port->written.empty());

    services.log->lines.clear();
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(services.log->contains("cancel")) << "a hidden dialog takes no keys";
}

TEST_F(EmbeddedDialogs, DialogButtonsAnswerToTheirMnemonics) {
    QApplication::setActiveWindow(editor.get());
    EXPECT_EQ(dialogs.confirmation->findChild<QLabel*>("ok_lab")->text(), "&Confirm");
    EXPECT_EQ(dialogs.confirmation->findChild<QLabel*>("cancel_lab")->text(), "C&ancel");
    EXPECT_EQ(dialogs.wait->findChild<QLabel*>("cancel")->text(), "&Cancel");

    requestConfirmation("RebootServo");
    QTest::keyClick(editor.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port->written.empty(); }, 2000)) << "Alt+C confirms";
    EXPECT_EQ(port->written[0][2], 0x94);
    EXPECT_TRUE(msgContainer()->isHidden());
}

TEST_F(EmbeddedDialogs, TheWaitDialogsCloseButtonGivesUpAndALateReplyChangesNothing) {
    waitContainer()->show();
    dialogs.wait->CloseButtonView()->show();
    QTest::mouseClick(dialogs.wait->CloseButton(), Qt::LeftButton);
    EXPECT_EQ(state::ToolbarFlag, "MotorInitFail");
    EXPECT_EQ(state::CancelConnectFlag, "disconnect");
    EXPECT_TRUE(waitContainer()->isHidden());

    // The late detection reply is ignored: the editor stays as the close left it.
    editor->update();
    port->receive({0xFF, 0x05, 0x90, 0x01, 0xFE});
    EXPECT_NE(state::CanUseKestrel, "true");
    EXPECT_TRUE(port->written.empty());
    EXPECT_FALSE(child("sID_value")->isEnabled());
}

// The busy bar moves while the connection is being set up and stops once the wait
// dialog says the attempt is over (the countdown ran out, or the port failed).
TEST_F(EmbeddedDialogs, TheWaitDialogsBusyBarStopsWhenTheAttemptIsOver) {
    auto* bar = dialogs.wait->findChild<QProgressBar*>("busyIndicator");
    ASSERT_NE(bar, nullptr);
    auto moving = [bar] { return !bar->isHidden() && bar->minimum() == 0 && bar->maximum() == 0; };
    auto& content = *state::ObjectDictionaryArray.find("WaitContent");
    EXPECT_TRUE(moving());

    state::ToolbarFlag = "InitSerialPort";
    editor->update();
    for (int step = 0; step < 30; ++step) editor->ConnectTimeout();
    ASSERT_EQ(content.text(), "Please_check_device_is_ready");
    EXPECT_FALSE(moving()) << "the controller does not answer: nothing is going on any more";

    content.setText("Starting");  // the next confirm
    EXPECT_TRUE(moving());
    content.setText("Cannot use the port: busy");
    EXPECT_FALSE(moving());
}

// Once an attempt has ended, the wait dialog offers the connection doctor beside its
// close button, when the program has one; the offer hides the dialog, as every
// button but close does, and opens the doctor.
TEST_F(EmbeddedDialogs, TheWaitDialogOffersTheDoctorOnceTheAttemptHasEnded) {
    auto& content = *state::ObjectDictionaryArray.find("WaitContent");
    auto* diagnose = dialogs.wait->DiagnoseButton();
    waitContainer()->show();
    dialogs.wait->CloseButtonView()->show();
    content.setText("Cannot use the port: busy");
    EXPECT_TRUE(diagnose->isHidden()) << "no doctor, no offer";

    int opened = 0;
    protocol::setDiagnoseOffer([&] { ++opened; });
    struct Uninstall {
        ~Uninstall() { protocol::setDiagnoseOffer({}); }
    } uninstall;
    content.setText("Starting");
    EXPECT_TRUE(diagnose->isHidden()) << "not while the connection is being set up";
    content.setText("Cannot use the port: busy");
    ASSERT_FALSE(diagnose->isHidden());
    QTest::mouseClick(diagnose, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(waitContainer()->isHidden());
}

// The wait dialog says what it does: "Connecting" while the attempt runs, "Cannot
// connect" once it has ended, in its title; the editor's message area, which asks
// for a port at start, says nothing while the dialog speaks, and asks again once the
// user has given up.
TEST_F(EmbeddedDialogs, TheWaitDialogIsTitledByWhatItDoes) {
    auto& message = *state::ObjectDictionaryArray.find("errormsg");
    auto title = [&] { return dialogs.wait->WaitTittle()->text().toStdString(); };
    EXPECT_EQ(message.text(), "Choose a port");
    auto picked = std::make_shared<platform::fakes::FakeSerialPort>("usb-picked", "/dev/ttyUSB3");
    picked->reportOpen = false;  // the attempt stays under way
    state::allSerialPortsInfo = {picked};
    state::selectPort = 0;

    app::startConnectionAttempt();
    EXPECT_FALSE(waitContainer()->isHidden());
    EXPECT_EQ(title(), "Connecting");
    EXPECT_EQ(message.text(), "");
    EXPECT_EQ(state::ToolbarFlag, "InitSerialPort");

    app::endAttemptForPortError(platform::verbatim("Permission denied. Join the dialout group."));
    EXPECT_EQ(title(), "Cannot connect");
    QTest::mouseClick(dialogs.wait->CloseButton(), Qt::LeftButton);
    EXPECT_EQ(message.text(), "Choose a port");

    app::startConnectionAttempt();  // tried again: connecting, whatever came before
    EXPECT_EQ(title(), "Connecting");
    for (int step = 0; step < 30; ++step) editor->ConnectTimeout();
    EXPECT_EQ(title(), "Cannot connect");
}

// kestrel --connect PORT: the port named as the dialog lists it, or its device by any
// path that leads there, is opened as a confirmed pick would open it, once the wait
// dialog is on the screen; a port that is not there ends the attempt in the wait
// dialog, which names the ports there are.
TEST_F(EmbeddedDialogs, ConnectAtStartOpensThePortByNameOrDeviceAndNamesThePortsOtherwise) {
    QTemporaryDir folder;
    for (const char* device : {"ttyUSB0", "ttyUSB1"}) QFile(folder.filePath(device)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(folder.filePath("ttyUSB1"), folder.filePath("by-id-link")));
    auto first = std::make_shared<platform::fakes::FakeSerialPort>("usb-first", folder.filePath("ttyUSB0").toStdString());
    auto second = std::make_shared<platform::fakes::FakeSerialPort>("usb-second", folder.filePath("ttyUSB1").toStdString());
    state::allSerialPortsInfo = {first, second};
    const std::pair<std::string, int> positions[] = {{"usb-second", 1},
                                                     {folder.filePath("ttyUSB0").toStdString(), 0},
                                                     {folder.filePath("by-id-link").toStdString(), 1},
                                                     {"usb-third", -1},
                                                     {folder.filePath("missing").toStdString(), -1}};
    for (const auto& [port, position] : positions) EXPECT_EQ(app::portPosition(port), position) << port;

    app::connectAtStart(*editor, "usb-third");
    EXPECT_FALSE(waitContainer()->isHidden());
    EXPECT_EQ(dialogs.wait->WaitContent()->text().toStdString(),
              "Cannot use the port: there is no port usb-third. The ports: usb-first, usb-second.");
    EXPECT_EQ(dialogs.wait->WaitTittle()->text(), "Cannot connect");
    EXPECT_FALSE(dialogs.wait->CloseButtonView()->isHidden());
    EXPECT_EQ(first->openCalls + second->openCalls, 0);

    second->reportOpen = false;
    app::connectAtStart(*editor, folder.filePath("by-id-link").toStdString());
    EXPECT_EQ(dialogs.wait->WaitTittle()->text(), "Connecting");
    EXPECT_EQ(second->openCalls, 0) << "not before the wait dialog is painted";
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->openCalls == 1; }, 3000));
    EXPECT_EQ(state::SelectSerial, second);
    EXPECT_EQ(state::selectPort, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->findChild<QTimer*>("TimerCnt")->isActive(); }, 2000))
        << "the connection countdown runs";
    EXPECT_EQ(first->openCalls, 0);
}

TEST_F(EmbeddedDialogs, MouseEventsOverADialogNeverReachTheDial) {
    requestConfirmation("RebootServo");
    const QPoint overDialog = dialogs.confirmation->rect().center();
    editor->TextMouseFlag = "";
    QTest::mousePress(dialogs.confirmation, Qt::LeftButton, {}, overDialog);
    QTest::mouseRelease(dialogs.confirmation, Qt::LeftButton, {}, overDialog);
    EXPECT_EQ(editor->TextMouseFlag, "") << "the press did not reach the editor";
    EXPECT_FALSE(services.log->contains("Other Area"));
    EXPECT_FALSE(services.log->contains("MouseUp"));
}

}  // namespace
}  // namespace kestrel::widget_tests
