// The running program's monitor reads the alert and the confirmation states: while a
// modal alert or the reboot/reset confirmation is open no poll goes, and once it
// closes the polls resume. A simulated MCU answers every frame, delivered the way the
// serial code delivers blocks (held while the main thread is busy with an alert).

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include "app/windows_ctrl.h"
#include "dialogs/embedded_dialogs.h"
#include "dialogs/msg_main.h"
#include "editor_fixture.h"
#include "monitor/monitor_windows.h"
#include "platform/main_thread_gate.h"
#include "platform/qt/qt_alert_presenter.h"
#include "protocol/function.h"
#include "sim/mcu.h"
#include "support/link_fixture.h"

namespace kestrel::widget_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kModalMs = 200;  // four poll periods at 20 polls a second

class MonitorLineStates : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        dialogs = dialogs::embedDialogs(editor.get());
        window = std::make_unique<app::WindowsCtrl>(delegate);
        port = attachPort();
        port->onWrite = [this](const Bytes& block) {
            const Bytes frame = testing::frameOf(block);
            if (frame.size() >= 4 && frame[2] == 0x91 && frame[3] == 16) ++pollsWritten;
            const Bytes answer = mcu.answer(frame, 0);
            if (answer.empty()) return;
            // The reader posts each block to the main thread, which takes it in once
            // no alert holds it.
            QTimer::singleShot(1, window.get(), [this, answer] {
                platform::MainThreadGate::whenFree([this, answer] { port->receive(answer); });
            });
        };
        state::CanUseKestrel = "true";  // one servo found
        protocol::FunctionCMD = std::make_shared<protocol::Function>();
        monitors = new monitor::MonitorWindows(*window, std::make_shared<platform::fakes::ScriptedFilePanels>());
        monitors->setRate(20);
        monitors->setPolling(true);
    }
    void TearDown() override {
        port->onWrite = nullptr;
        window.reset();  // takes the monitor with it
        EditorTest::TearDown();
    }

    // Waits until polls are being answered and none is under way, so that whatever
    // opens next finds the line idle with the next poll about to fall due.
    void waitForIdleBetweenPolls() {
        const auto answered = monitors->poller().pollsAnswered();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return monitors->poller().pollsAnswered() >= answered + 2 &&
                       !monitors->poller().conditions().pollOutstanding;
            },
            5000))
            << "the polls are not being answered";
    }

    // The polls written while `open` holds a modal state for kModalMs (it must close
    // it again), then whether the polls resume afterwards.
    void expectNoPollWhile(const char* name, const std::function<void()>& open) {
        SCOPED_TRACE(name);
        waitForIdleBetweenPolls();
        const int before = pollsWritten;
        pollsWhenClosing.reset();
        open();
        // Counted as the modal state ends where the closing is timed: the turn of the
        // event loop that closes a message box may run a poll timer that fell due at
        // the same moment, and a poll after the close is allowed.
        EXPECT_EQ(pollsWhenClosing.value_or(pollsWritten), before) << "a poll went while it was open";
        EXPECT_TRUE(QTest::qWaitFor([&] { return pollsWritten > before; }, 2000)) << "the polls did not resume";
    }

    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> window;
    dialogs::EmbeddedDialogs dialogs;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
    sim::ServoModel servo;
    sim::Mcu mcu{sim::McuSetup{}, servo};
    monitor::MonitorWindows* monitors = nullptr;
    int pollsWritten = 0;
    std::optional<int> pollsWhenClosing;

    // Closes the modal window on top after kModalMs, noting the polls written so far.
    void closeModalLater() {
        QTimer::singleShot(kModalMs, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            pollsWhenClosing = pollsWritten;
            QTest::keyClick(modal, Qt::Key_Escape);
        });
    }
};

TEST_F(MonitorLineStates, NoPollGoesWhileAnAlertIsOpen) {
    expectNoPollWhile("the platform's alert presenter", [this] {
        closeModalLater();
        platform::QtAlertPresenter().runModal({"SetOK", "", {"OK"}});
    });
    expectNoPollWhile("the alert double, as the other widget tests use it", [this] {
        services.alerts->onShow = [](const platform::Alert&) { QTest::qWait(kModalMs); };
        platform::services().alerts->runModal({"Error", "no_servo", {"OK"}});
    });
    expectNoPollWhile("a window's own message box", [this] {
        closeModalLater();
        QMessageBox::warning(window.get(), "Packet Log", "The packet log could not be saved.");
    });
}

TEST_F(MonitorLineStates, NoPollGoesWhileTheConfirmationIsOpen) {
    for (const char* name : {"cancelButton", "okButton"}) {
        expectNoPollWhile(name, [&] {
            state::ToolbarFlag = "RebootServo";
            editor->update();
            ASSERT_FALSE(state::ObjectDictionaryArray.find("ContainerView_MsgView")->isHidden());
            QTest::qWait(kModalMs);
            QTest::mouseClick(dialogs.confirmation->findChild<QAbstractButton*>(name), Qt::LeftButton);
            ASSERT_TRUE(state::ObjectDictionaryArray.find("ContainerView_MsgView")->isHidden());
        });
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
