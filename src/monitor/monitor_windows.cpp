#include "monitor/monitor_windows.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

#include "app/app_delegate.h"
#include "app/repaint_pacer.h"
#include "app/window_places.h"
#include "app/windows_ctrl.h"
#include "monitor/live_monitor_window.h"
#include "monitor/monitor_settings.h"
#include "monitor/packet_log_window.h"
#include "platform/main_thread_gate.h"
#include "state/shared_state.h"

namespace kestrel::monitor {
namespace {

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
    // First, so that bytes dropped before a block are logged before it.
    app::addLinkObserver(this);
    app::addLinkObserver(&log_);
    app::addLinkObserver(&poller_);

    // The poll timer sleeps until the poller has something to decide (see
    // secondsUntilNextTick): an answered poll asks for the next one as soon as its
    // period is over.
    pollTimer_ = new QTimer(this);
    pollTimer_->setSingleShot(true);
    pollTimer_->setTimerType(Qt::PreciseTimer);
    connect(pollTimer_, &QTimer::timeout, this, &MonitorWindows::pollTick);
    poller_.onSample = [this](const Sample&) {
        if (liveMonitor_) liveMonitor_->wake();
    };
    poller_.onPollEnded = [this] {
        if (polling_) scheduleNextPollTick();
    };
    setRate(savedPollRate());

    connect(mainWindow.liveMonitorAction(), &QAction::triggered, this, [this] { showLiveMonitor(); });
    connect(mainWindow.packetLogAction(), &QAction::triggered, this, [this] { showPacketLog(); });
    watchPositionField();
}

MonitorWindows::~MonitorWindows() {
    // The windows show this object's log and poller: they go first (they are the main
    // window's children, made after this object, so they would go after it).
    delete packetLogWindow_;
    delete liveMonitor_;
    app::removeLinkObserver(&poller_);
    app::removeLinkObserver(&log_);
    app::removeLinkObserver(this);
}

LiveMonitorWindow& MonitorWindows::showLiveMonitor() {
    if (!liveMonitor_) {
        PollControl control{[this](bool on) { setPolling(on); }, [this] { return polling_; },
                            [this](int rate) { setRate(rate); }};
        liveMonitor_ = new LiveMonitorWindow(poller_, std::move(control), [this] { return seconds(); }, panels_,
                                             &mainWindow_);
        // Its four plots ask for a paint pass each as a beat moves them: paced, one
        // pass of the window shows them together.
        new app::RepaintPacer(liveMonitor_);
        app::placeAndRemember(*liveMonitor_, mainWindow_, "live_monitor");
    }
    liveMonitor_->show();
    liveMonitor_->raise();
    return *liveMonitor_;
}

PacketLogWindow& MonitorWindows::showPacketLog() {
    if (!packetLogWindow_) {
        packetLogWindow_ = new PacketLogWindow(log_, panels_, &mainWindow_);
        new app::RepaintPacer(packetLogWindow_);
        app::placeAndRemember(*packetLogWindow_, mainWindow_, "packet_log");
    }
    packetLogWindow_->show();
    packetLogWindow_->raise();
    return *packetLogWindow_;
}

void MonitorWindows::setPolling(bool on) {
    polling_ = on;
    if (on) {
        pollTick();
    } else {
        pollTimer_->stop();
    }
    if (liveMonitor_) liveMonitor_->wake();
}

void MonitorWindows::pollTick() {
    if (!polling_) return;
    poller_.tick();
    scheduleNextPollTick();
}

void MonitorWindows::scheduleNextPollTick() {
    // Rounded down: a tick up to a millisecond early still finds its poll due.
    pollTimer_->start(static_cast<int>(poller_.secondsUntilNextTick(pollBeatSeconds_) * 1000));
}

void MonitorWindows::setRate(int pollsPerSecond) {
    const int rate = std::clamp(pollsPerSecond, kMinPollRate, kMaxPollRate);
    poller_.setPeriod(1.0 / rate);
    // The beat that retries while the line is busy: a quarter period, at most 10 ms.
    pollBeatSeconds_ = std::min(10, 1000 / rate / 4) / 1000.0;
    if (polling_) scheduleNextPollTick();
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

// The reader drops bytes only while blocks wait for the main thread, so a block
// taken in after them follows every drop: looking at each block (and as the port
// goes) sees them all, with no timer that wakes an idle program.
void MonitorWindows::blockReceived(const app::ReceivedBlock&) { reportDroppedNoise(); }
void MonitorWindows::portClosed(const std::string&) { reportDroppedNoise(); }
void MonitorWindows::portRemoved(const std::string&) { reportDroppedNoise(); }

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
