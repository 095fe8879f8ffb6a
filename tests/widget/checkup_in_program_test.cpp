// The check-up in the running program: Servo › Check-up… opens the window, a run on
// the program's link holds the live monitor's polls off (polling at 20 a second) and
// lets them go again at its end, and the program's windows close cleanly with the
// check-up window open. A simulated MCU answers every frame, delivered as the serial
// code delivers blocks.

#include <QAction>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "app/windows_ctrl.h"
#include "checkup_ui/checkup_window.h"
#include "checkup_ui/checkup_windows.h"
#include "dialogs/embedded_dialogs.h"
#include "editor_fixture.h"
#include "monitor/monitor_windows.h"
#include "platform/main_thread_gate.h"
#include "protocol/function.h"
#include "sim/mcu.h"
#include "support/link_fixture.h"

namespace kestrel::widget_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;

class CheckupInTheProgram : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        dialogs = dialogs::embedDialogs(editor.get());  // the confirmation starts hidden
        window = std::make_unique<app::WindowsCtrl>(delegate);
        port = attachPort();
        port->onWrite = [this](const Bytes& block) {
            const Bytes answer = mcu.answer(testing::frameOf(block), clock.elapsed() / 1000.0);
            if (answer.empty()) return;
            QTimer::singleShot(1, window.get(), [this, answer] {
                platform::MainThreadGate::whenFree([this, answer] { port->receive(answer); });
            });
        };
        clock.start();
        state::CanUseKestrel = "true";  // one servo found
        protocol::FunctionCMD = std::make_shared<protocol::Function>();
        auto panels = std::make_shared<platform::fakes::ScriptedFilePanels>();
        monitors = new monitor::MonitorWindows(*window, panels);
        checkups = new checkup_ui::CheckupWindows(*window, *monitors, panels);
        monitors->setRate(20);
        monitors->setPolling(true);
    }
    void TearDown() override {
        port->onWrite = nullptr;
        window.reset();
        EditorTest::TearDown();
    }

    app::AppDelegate delegate;
    dialogs::EmbeddedDialogs dialogs;
    std::unique_ptr<app::WindowsCtrl> window;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
    QElapsedTimer clock;
    sim::ServoModel servo;
    sim::Mcu mcu{sim::McuSetup{}, servo};
    monitor::MonitorWindows* monitors = nullptr;
    checkup_ui::CheckupWindows* checkups = nullptr;
};

TEST_F(CheckupInTheProgram, ARunFromTheServoMenuHoldsThePollsOffUntilItEnds) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitors->poller().pollsAnswered() >= 2; }, 5000));
    window->checkupAction()->trigger();
    auto* checkup = window->findChild<checkup_ui::CheckupWindow*>();
    ASSERT_NE(checkup, nullptr);
    checkup->findChild<QSpinBox*>("rangelow")->setValue(480);
    checkup->findChild<QSpinBox*>("rangehigh")->setValue(560);
    checkup->findChild<QSpinBox*>("steps")->setValue(2);
    checkup->findChild<QDoubleSpinBox*>("hold")->setValue(0.3);

    // Every frame that goes while the run is on is looked at: no new poll among them.
    struct PollsWhileRunning : app::LinkObserver {
        const checkup_ui::CheckupDriver& driver;
        const monitor::Poller& poller;
        std::uint64_t atStart = 0;
        int seen = 0;
        PollsWhileRunning(const checkup_ui::CheckupDriver& d, const monitor::Poller& p) : driver(d), poller(p) {}
        void frameSent(const std::vector<std::uint8_t>&, bool) override {
            if (driver.running() && poller.pollsSent() != atStart) ++seen;
        }
    } polls(checkups->driver(), monitors->poller());
    app::addLinkObserver(&polls);
    polls.atStart = monitors->poller().pollsSent();
    checkup->start();
    ASSERT_TRUE(checkups->driver().running()) << checkup->messageText().toStdString();
    const auto pollsAtStart = polls.atStart;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checkups->driver().running(); }, 10000));
    app::removeLinkObserver(&polls);
    EXPECT_EQ(checkups->driver().endReason(), checkup_ui::EndReason::Completed);
    EXPECT_EQ(polls.seen, 0) << "a poll went during the run";
    ASSERT_TRUE(checkup->report());
    EXPECT_EQ(checkup->report()->record.steps.size(), 2u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitors->poller().pollsSent() > pollsAtStart + 2; }, 2000))
        << "the polls did not resume";
    // TearDown closes the main window with the check-up window still open.
}

}  // namespace
}  // namespace kestrel::widget_tests
