#pragma once
// The live monitor and the packet log of one running program: the packet log
// records from start, the poller waits for its switch; the View menu's items open
// their windows beside the editor.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

#include "app/link_observer.h"
#include "monitor/packet_log.h"
#include "monitor/poller.h"
#include "platform/file_panels.h"

class QTimer;

namespace kestrel::app {
class WindowsCtrl;
}

namespace kestrel::monitor {

class LiveMonitorWindow;
class PacketLogWindow;

class MonitorWindows : public QObject, private app::LinkObserver {
    Q_OBJECT
public:
    MonitorWindows(app::WindowsCtrl& mainWindow, std::shared_ptr<platform::FilePanels> panels);
    ~MonitorWindows() override;

    LiveMonitorWindow& showLiveMonitor();
    PacketLogWindow& showPacketLog();

    PacketLog& packetLog() { return log_; }
    Poller& poller() { return poller_; }
    void setPolling(bool on);
    bool polling() const { return polling_; }
    void setRate(int pollsPerSecond);
    // While held (a check-up runs) no poll goes, whether polling is on or not; the
    // poll under way, if any, is still answered or missed as usual.
    void holdLine(bool held) { lineHeld_ = held; }

private:
    // app::LinkObserver: where the reader's dropped bytes are looked for.
    void blockReceived(const app::ReceivedBlock& block) override;
    void portClosed(const std::string& name) override;
    void portRemoved(const std::string& name) override;

    void pollTick();
    void scheduleNextPollTick();
    LineConditions outsideConditions() const;
    void watchPositionField();
    void reportDroppedNoise();
    double seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

    app::WindowsCtrl& mainWindow_;
    std::shared_ptr<platform::FilePanels> panels_;
    QElapsedTimer clock_;
    PacketLog log_;
    Poller poller_;
    QTimer* pollTimer_ = nullptr;
    double pollBeatSeconds_ = 0.01;
    bool polling_ = false;
    bool typingPosition_ = false;
    bool lineHeld_ = false;
    std::size_t droppedSeen_ = 0;
    const void* droppedPort_ = nullptr;
    QPointer<LiveMonitorWindow> liveMonitor_;
    QPointer<PacketLogWindow> packetLogWindow_;
};

}  // namespace kestrel::monitor
