/*
 * Shows the poller's samples in four plots with a line of counts, and lets the user steer the
 * polling. The controls act through the PollControl callbacks and save their settings, while
 * samples are read straight from the shared poller. Drawing runs in beats: wake() books one, and
 * onBeat() redraws if new answers came, refreshes the counts and books the next while polling is
 * on. Changing the time window or clearing redraws at once, outside the beats.
 */
#include "monitor/live_monitor_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/atomic_file.h"
#include "monitor/live_plot.h"
#include "monitor/monitor_settings.h"
#include "monitor/qt_text.h"
#include "monitor/text_line.h"
#include "protocol/live_sample.h"
#include "platform/qt/qt_close_keys.h"
#include "platform/qt/qt_combo_popup.h"
#include "platform/qt/qt_shared_wake.h"
#include "platform/text_format.h"

namespace kestrel::monitor {

using platform::localized;
using platform::substituteObjects;

namespace {

// The plots move ten times a second, each beat riding on a turn of the event loop
// that the replies wake anyway (half a beat late at the most).
constexpr std::chrono::milliseconds kBeat{100};
constexpr std::chrono::milliseconds kBeatSlack{50};
// In seconds. From 60 up the label is whole minutes by integer division, so 300 reads as 5; a
// choice of 90 would read as 1.
constexpr int kWindowChoices[] = {30, 60, 120, 300, 600};

}  // namespace

// The poller is held by reference and has to outlive the window.
LiveMonitorWindow::LiveMonitorWindow(Poller& poller, PollControl control, std::function<double()> clockSeconds,
                                     std::shared_ptr<platform::FilePanels> panels, QWidget* parent)
    : QWidget(parent, Qt::Window),
      poller_(poller),
      control_(std::move(control)),
      clock_(std::move(clockSeconds)),
      panels_(std::move(panels)) {
    setObjectName("LiveMonitorWindow");
    setWindowTitle(qt(localized("live_monitor")));
    resize(820, 720);
    platform::closeOnEscapeAndCtrlW(*this);
    // Before the beat and the first redraw, since both read the widgets made here.
    buildControls();
    beat_ = new platform::SharedWakeTask([this] { onBeat(); }, this);
    // One beat is asked for even when polling is off, so the counts line gets its text.
    beat_->runSoon(kBeatSlack);
    countsSince_ = clock_();
    redraw();
}

void LiveMonitorWindow::buildControls() {
    polling_ = new QCheckBox(qt(localized("monitor_polling")));
    polling_->setObjectName("polling");
    // The saved and current states are set before any signal is connected, so filling in the
    // controls neither switches the polling nor saves anything.
    polling_->setChecked(control_.polling());
    rate_ = new QSpinBox;
    rate_->setObjectName("rate");
    // The range comes before the value: a spin box clamps what it is given to the range it has at
    // that moment.
    rate_->setRange(kMinPollRate, kMaxPollRate);
    rate_->setSuffix(qt(localized("monitor_rate_suffix")));
    rate_->setValue(savedPollRate());
    rate_->setAccessibleName(qt(localized("monitor_rate")));
    window_ = new QComboBox;
    window_->setObjectName("window");
    // A saved length that is not among the choices falls back to the first, 30 seconds.
    int chosen = 0;
    for (int i = 0; i < static_cast<int>(std::size(kWindowChoices)); ++i) {
        const int seconds = kWindowChoices[i];
        const std::string length = seconds < 60
                                       ? substituteObjects(localized("monitor_window_seconds"), {std::to_string(seconds)})
                                       : substituteObjects(localized("monitor_window_minutes"), {std::to_string(seconds / 60)});
        // The seconds travel as the entry's data, which redraw() and the saving read back, so the
        // label can be in any language.
        window_->addItem(qt(length), seconds);
        if (seconds == savedWindowSeconds()) chosen = i;
    }
    window_->setCurrentIndex(chosen);
    pause_ = new QCheckBox(qt(localized("monitor_pause_plots")));
    pause_->setObjectName("pauseplots");
    auto* clear = new QPushButton(qt(localized("monitor_clear")));
    clear->setObjectName("clear");
    auto* exportButton = new QPushButton(qt(localized("monitor_export_csv")));
    exportButton->setObjectName("export");
    exportButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportButton->setToolTip(qt(localized("monitor_export_csv_tooltip")));
    counts_ = new TextLine;
    counts_->setObjectName("counts");
    // The counts text changes with the beats; its width must not push the window's.
    counts_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* controls = new QHBoxLayout;
    controls->addWidget(polling_);
    controls->addWidget(rate_);
    auto* windowCaption = new QLabel(qt(localized("monitor_window")));
    windowCaption->setBuddy(window_);
    controls->addWidget(windowCaption);
    controls->addWidget(window_);
    controls->addWidget(pause_);
    controls->addWidget(clear);
    controls->addWidget(exportButton);
    controls->addStretch();

    plots_ = {new LivePlot(qt(localized("monitor_plot_position")), [](const Sample& s) { return s.position; }),
              new LivePlot(qt(localized("monitor_plot_load")), [](const Sample& s) { return s.load; }),
              new LivePlot(qt(localized("monitor_plot_temperature")), [](const Sample& s) { return s.temperature; }),
              new LivePlot(qt(localized("monitor_plot_voltage")), [](const Sample& s) { return s.voltage; })};
    // The plots are found by what they show, whatever the language.
    const char* const plotNames[] = {"position", "load", "temperature", "voltage"};
    // The names go by position, so they have to stay in the order the plots are made in.
    for (std::size_t i = 0; i < plots_.size(); ++i) plots_[i]->setObjectName(plotNames[i]);
    auto* grid = new QGridLayout;
    // Two by two: index 2, temperature, lands in row 1, column 0.
    for (int i = 0; i < 4; ++i) grid->addWidget(plots_[static_cast<std::size_t>(i)], i / 2, i % 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    // The stretch gives the plots all the height the controls and counts don't need.
    layout->addLayout(grid, 1);
    layout->addWidget(counts_);
    platform::widenPopupsToEntries(*this);

    // Counts and their start time are reset together, before the switch, so the rate shown belongs
    // to the new run alone. Stopping resets them too.
    connect(polling_, &QCheckBox::toggled, this, [this](bool on) {
        poller_.resetCounts();
        countsSince_ = clock_();
        control_.setPolling(on);
    });
    connect(rate_, &QSpinBox::valueChanged, this, [this](int rate) {
        savePollRate(rate);
        control_.setRate(rate);
    });
    connect(window_, &QComboBox::currentIndexChanged, this, [this] {
        saveWindowSeconds(window_->currentData().toInt());
        redraw();
    });
    // onBeat() draws only when the number of answers has changed, so the emptied plots are drawn
    // here.
    connect(clear, &QPushButton::clicked, this, [this] {
        poller_.clearSamples();
        redraw();
    });
    connect(exportButton, &QPushButton::clicked, this, &LiveMonitorWindow::exportCsv);
}

void LiveMonitorWindow::wake() {
    // At most one beat is pending, however many samples ask for it. A sample 30 ms after the last
    // beat waits about 70 ms more, plus the slack; after a long sleep the due time has already
    // passed.
    if (!beat_->pending()) beat_->schedule(lastBeat_ + kBeat, kBeatSlack);
}

void LiveMonitorWindow::onBeat() {
    // Taken first, because wake() below counts the next beat from it.
    lastBeat_ = std::chrono::steady_clock::now();
    // Only new samples move the plots; hidden plots are not drawn at all.
    const std::uint64_t answered = poller_.pollsAnswered();
    if (!pause_->isChecked() && isVisible() && answered != drawnAt_) {
        // Noted only when really drawn, so samples that came while paused or hidden are still
        // drawn by a later beat.
        drawnAt_ = answered;
        redraw();
    }
    showCounts();
    // Stopped, nothing moves: the window sleeps until polling starts again or a late
    // answer comes in (wake()).
    if (control_.polling()) wake();
}

void LiveMonitorWindow::redraw() {
    // One reading of the clock for all four plots keeps their time axes in step.
    const double now = clock_();
    const int seconds = window_->currentData().toInt();
    for (LivePlot* plot : plots_) plot->draw(poller_.samples(), now, seconds);
}

void LiveMonitorWindow::showCounts() {
    const double elapsed = clock_() - countsSince_;
    // 50 answers in 5 seconds show as 10.0. During the first half second the rate stays at 0.0, as
    // a tiny divisor would make it jump.
    const double rate = elapsed > 0.5 ? static_cast<double>(poller_.pollsAnswered()) / elapsed : 0.0;
    const std::string state = control_.polling() ? localized("monitor_state_polling") : localized("monitor_state_stopped");
    // The values fill the localized text by position, so their order here is part of that text's
    // contract.
    counts_->setText(qt(substituteObjects(
        localized("monitor_counts"),
        {state, std::to_string(poller_.pollsSent()), std::to_string(poller_.pollsAnswered()),
         std::to_string(poller_.pollsMissed()), QString::number(rate, 'f', 1).toStdString(),
         std::to_string(poller_.samples().size())})));
}

// The whole text is built in memory first. With no samples held, the file has just its header
// line.
bool LiveMonitorWindow::exportSamples(const QString& path, QString* error) const {
    std::string out = protocol::liveSampleCsvHeader() + "\n";
    const auto& samples = poller_.samples();
    for (std::size_t i = 0; i < samples.size(); ++i) out += protocol::liveSampleAsCsv(samples[i]) + "\n";
    // Written whole or not at all, as every file the program saves.
    if (const auto problem = app::writeFileAtomically(path, QByteArray::fromStdString(out))) {
        // `error` may be null when the caller only wants to know whether it worked.
        if (error) *error = QString::fromStdString(problem->shown);
        return false;
    }
    return true;
}

void LiveMonitorWindow::exportCsv() {
    const platform::PanelAnswer answer = panels_->runSavePanel("csv");
    // A cancelled panel ends quietly, with no message.
    if (answer.result != platform::kPanelOK || answer.path.empty()) return;
    QString path = QString::fromStdString(answer.path);
    // "run" becomes "run.csv", while "run.txt" keeps the ending the user chose.
    if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
    QString error;
    if (!exportSamples(path, &error)) {
        QMessageBox::warning(this, qt(localized("live_monitor")), qt(localized("monitor_export_failed")) + "\n" + error);
    }
}

// Unchecking the box goes through its toggled handler, which resets the counts and switches the
// polling off. If it was already unchecked, no signal comes and nothing changes.
void LiveMonitorWindow::closeEvent(QCloseEvent* event) {
    // Closing the monitor stops its polls: nothing keeps the line busy unseen.
    polling_->setChecked(false);
    event->accept();
}

}  // namespace kestrel::monitor
