#pragma once
// View › Live Monitor: start and stop polling at a chosen rate, watch position,
// load, temperature and voltage over a chosen time window, pause the plots without
// stopping the polls, clear them, and export the samples as CSV.

#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include "monitor/poller.h"
#include "platform/file_panels.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace kestrel::platform {
class SharedWakeTask;
}

namespace kestrel::monitor {

class TextLine;

class LivePlot;

// The polling the window switches. The poller belongs to the program, not to the
// window, so its samples and counts are there again when the window reopens.
struct PollControl {
    std::function<void(bool)> setPolling;
    std::function<bool()> polling;
    std::function<void(int)> setRate;  // polls a second
};

class LiveMonitorWindow : public QWidget {
    Q_OBJECT
public:
    LiveMonitorWindow(Poller& poller, PollControl control, std::function<double()> clockSeconds,
                      std::shared_ptr<platform::FilePanels> panels, QWidget* parent = nullptr);

    // Writes the samples held as CSV; false with `error` set when it fails.
    bool exportSamples(const QString& path, QString* error) const;
    void redraw();
    // The plots and counts follow ten times a second while polling is on; stopped,
    // the window sleeps. Asks for the next beat (polling switched, a sample taken).
    void wake();
    const std::array<LivePlot*, 4>& plots() const { return plots_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void exportCsv();
    void showCounts();
    void onBeat();

    Poller& poller_;
    PollControl control_;
    std::function<double()> clock_;
    std::shared_ptr<platform::FilePanels> panels_;
    std::array<LivePlot*, 4> plots_{};
    QCheckBox* polling_ = nullptr;
    QSpinBox* rate_ = nullptr;
    QComboBox* window_ = nullptr;
    QCheckBox* pause_ = nullptr;
    TextLine* counts_ = nullptr;
    platform::SharedWakeTask* beat_ = nullptr;
    std::chrono::steady_clock::time_point lastBeat_{};
    double countsSince_ = 0;
    std::uint64_t drawnAt_ = ~std::uint64_t{0};  // answered polls at the last redraw
};

}  // namespace kestrel::monitor
