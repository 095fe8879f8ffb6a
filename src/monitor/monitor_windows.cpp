#include "monitor/monitor_windows.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

#include "app/app_delegate.h"
#include "app/window_places.h"
#include "app/windows_ctrl.h"
#include "monitor/live_monitor_window.h"
#include "monitor/monitor_settings.h"
#include "monitor/packet_log_window.h"
#include "platform/main_thread_gate.h"
#include "state/shared_state.h"

namespace kestrel::monitor {
namespace {

constexpr int kNoiseCheckMs = 250;

bool nonEmpty(const state::OptionalText& text) { return text && !text->empty(); }

// A clock already running: the packet log reads it as soon as it is made.
QElapsedTimer startedClock() {
    QElapsedTimer clock;
    clock.start();
    return clock;
}

}  // namespace

MonitorWindows::MonitorWindows(app::WindowsCtrl& mainWindow, std::shared_ptr<platform::FilePanels> panels)
    : QObject(&mainWindow),
      mainWindow_(mainWindow),
      panels_(std::move(panels)),
      clock_(startedClock()),
      log_([this] { return clock_.elapsed(); }),
      poller_([this] { return seconds(); }, [this] { return outsideConditions(); }) {
    app::addLinkObserver(&log_);
    app::addLinkObserver(&poller_);

    pollTimer_ = new QTimer(this);
    pollTimer_->setTimerType(Qt::PreciseTimer);
    connect(pollTimer_, &QTimer::timeout, this, [this] { poller_.tick(); });
    // An answered poll asks for the next one as soon as its period is over, rather
    // than at the timer's next beat.
    poller_.onSample = [this](const Sample&) {
        if (!polling_) return;
        QTimer::singleShot(static_cast<int>(poller_.untilDue() * 1000), Qt::PreciseTimer, this, [this] {
            if (polling_) poller_.tick();
        });
    };
    setRate(savedPollRate());

    noiseTimer_ = new QTimer(this);
    connect(noiseTimer_, &QTimer::timeout, this, &MonitorWindows::reportDroppedNoise);
    noiseTimer_->start(kNoiseCheckMs);

    connect(mainWindow.liveMonitorAction(), &QAction::triggered, this, [this] { showLiveMonitor(); });
    connect(mainWindow.packetLogAction(), &QAction::triggered, this, [this] { showPacketLog(); });
    watchPositionField();
}

MonitorWindows::~MonitorWindows() {
    app::removeLinkObserver(&poller_);
    app::removeLinkObserver(&log_);
}

LiveMonitorWindow& MonitorWindows::showLiveMonitor() {
    if (!liveMonitor_) {
        PollControl control{[this](bool on) { setPolling(on); }, [this] { return polling_; },
                            [this](int rate) { setRate(rate); }};
        liveMonitor_ = new LiveMonitorWindow(poller_, std::move(control), [this] { return seconds(); }, panels_,
                                             &mainWindow_);
        app::placeAndRemember(*liveMonitor_, mainWindow_, "live_monitor");
    }
    liveMonitor_->show();
    liveMonitor_->raise();
    return *liveMonitor_;
}

PacketLogWindow& MonitorWindows::showPacketLog() {
    if (!packetLogWindow_) {
        packetLogWindow_ = new PacketLogWindow(log_, panels_, &mainWindow_);
        app::placeAndRemember(*packetLogWindow_, mainWindow_, "packet_log");
    }
    packetLogWindow_->show();
    packetLogWindow_->raise();
    return *packetLogWindow_;
}

void MonitorWindows::setPolling(bool on) {
    polling_ = on;
    if (on) {
        pollTimer_->start();
        poller_.tick();
    } else {
        pollTimer_->stop();
    }
}

void MonitorWindows::setRate(int pollsPerSecond) {
    const int rate = std::clamp(pollsPerSecond, kMinPollRate, kMaxPollRate);
    poller_.setPeriod(1.0 / rate);
    // The beat that retries while the line is busy: a quarter period, at most 10 ms.
    pollTimer_->setInterval(std::min(10, 1000 / rate / 4));
}

LineConditions MonitorWindows::outsideConditions() const {
    LineConditions line;
    const auto& port = app::appdelegate ? app::appdelegate->serialPort() : nullptr;
    line.servoFound = state::CanUseKestrel == "true" && port && port->isOpen();
    line.dragging = nonEmpty(state::limitFlag);
    line.typingPosition = typingPosition_;
    line.lineHeld = lineHeld_;
    line.alertOpen = platform::MainThreadGate::busy() || QApplication::activeModalWidget() != nullptr;
    const auto* confirmation = state::ObjectDictionaryArray.find("ContainerView_MsgView");
    line.confirmationOpen = confirmation && !confirmation->isHidden();
    return line;
}

void MonitorWindows::watchPositionField() {
    // From the first keystroke in the position field until the edit ends, the line
    // is the user's: the typed position goes out when the edit ends.
    auto* angle = mainWindow_.findChild<QLineEdit*>("angle");
    if (!angle) return;
    connect(angle, &QLineEdit::textEdited, this, [this] { typingPosition_ = true; });
    connect(angle, &QLineEdit::editingFinished, this, [this] { typingPosition_ = false; });
}

void MonitorWindows::reportDroppedNoise() {
    const auto& port = app::appdelegate ? app::appdelegate->serialPort() : nullptr;
    if (!port) return;
    if (port.get() != droppedPort_) {
        droppedPort_ = port.get();
        droppedSeen_ = 0;
    }
    const std::size_t dropped = port->droppedBytes();
    if (dropped > droppedSeen_) log_.noiseDropped(dropped - droppedSeen_);
    droppedSeen_ = dropped;
}

}  // namespace kestrel::monitor
