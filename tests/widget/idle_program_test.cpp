// The program sleeps while nothing happens: connected and idle, with the live monitor
// (polling off) and the packet log open, no timer of its windows runs; what comes in
// wakes them, and once they have caught up they sleep again. Bytes the serial reader
// dropped are looked for with each block, not by a timer.

#include <QTest>

#include <map>
#include <string>

#include "app/windows_ctrl.h"
#include "editor_fixture.h"
#include "monitor/monitor_windows.h"
#include "monitor/packet_log_model.h"
#include "monitor/packet_log_window.h"
#include "protocol/function.h"

namespace kestrel::widget_tests {
namespace {

// Every timer event in the application while it lives, by the class of its receiver.
class TimerEvents : public QObject {
public:
    TimerEvents() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++byReceiver[watched->metaObject()->className()];
        return false;
    }
    std::string list() const {
        std::string text;
        for (const auto& [name, count] : byReceiver) text += name + ": " + std::to_string(count) + "\n";
        return text;
    }
    std::map<std::string, int> byReceiver;
};

class IdleProgramTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        window = std::make_unique<app::WindowsCtrl>(delegate);
        port = attachPort();
        state::CanUseKestrel = "true";
        protocol::FunctionCMD = std::make_shared<protocol::Function>();
        monitors = new monitor::MonitorWindows(*window, std::make_shared<platform::fakes::ScriptedFilePanels>());
        monitors->showLiveMonitor();
        monitors->showPacketLog();
    }
    void TearDown() override {
        window.reset();  // takes the monitor with it
        EditorTest::TearDown();
    }

    // Waits until a second goes by without a timer event; false if none does.
    bool settles() {
        return QTest::qWaitFor(
            [] {
                TimerEvents events;
                QTest::qWait(1000);
                return events.byReceiver.empty();
            },
            10'000);
    }

    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> window;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
    monitor::MonitorWindows* monitors = nullptr;
};

TEST_F(IdleProgramTest, RunsNoTimerWithTheMonitorWindowsOpen) {
    QTest::qWait(500);  // the windows' first beats after showing
    TimerEvents events;
    QTest::qWait(2000);
    EXPECT_TRUE(events.byReceiver.empty()) << events.list();
}

TEST_F(IdleProgramTest, WhatComesInWakesTheWindowsAndTheySleepAgain) {
    auto& log = monitors->showPacketLog();
    const int rowsBefore = log.model().rowCount();
    port->receive({0xFF, 0x06, 0x97, 0x02, 0x00, 0xFE});  // a position reply
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.model().rowCount() > rowsBefore; }, 5000))
        << "the packet log did not take the reply in";
    EXPECT_TRUE(settles()) << "the packet log kept running after taking the reply in";

    monitors->setPolling(true);
    QTest::qWait(300);
    monitors->setPolling(false);
    EXPECT_TRUE(settles()) << "the live monitor kept running after polling stopped";
}

TEST_F(IdleProgramTest, BytesTheReaderDroppedAreLoggedBeforeTheNextBlock) {
    const auto& entries = monitors->packetLog().entries();
    port->dropped = 40;
    port->receive({0xFF, 0x06, 0x97, 0x02, 0x00, 0xFE});
    ASSERT_GE(entries.size(), 2u);
    const auto& noise = entries[entries.size() - 2];
    EXPECT_EQ(noise.event, monitor::PortEvent::NoiseDropped);
    EXPECT_EQ(noise.size, 40u);
    EXPECT_EQ(entries.back().direction, monitor::Direction::Received);
    EXPECT_EQ(entries.back().event, monitor::PortEvent::None);

    port->receive({0xFF, 0x06, 0x97, 0x02, 0x00, 0xFE});
    EXPECT_NE(entries[entries.size() - 2].event, monitor::PortEvent::NoiseDropped) << "the same bytes logged twice";
}

}  // namespace
}  // namespace kestrel::widget_tests
