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
#include <QTimer>
#include <QVBoxLayout>

#include "app/atomic_file.h"
#include "monitor/live_plot.h"
#include "monitor/monitor_settings.h"
#include "monitor/text_line.h"

namespace kestrel::monitor {
namespace {

constexpr int kRedrawMs = 100;  // the plots move ten times a second
constexpr int kWindowChoices[] = {30, 60, 120, 300, 600};

}  // namespace

LiveMonitorWindow::LiveMonitorWindow(Poller& poller, PollControl control, std::function<double()> clockSeconds,
                                     std::shared_ptr<platform::FilePanels> panels, QWidget* parent)
    : QWidget(parent, Qt::Window),
      poller_(poller),
      control_(std::move(control)),
      clock_(std::move(clockSeconds)),
      panels_(std::move(panels)) {
    setObjectName("LiveMonitorWindow");
    setWindowTitle("Live Monitor");
    resize(820, 720);
    buildControls();
    redrawTimer_ = new QTimer(this);
    connect(redrawTimer_, &QTimer::timeout, this, [this] {
        // Only new samples move the plots; hidden plots are not drawn at all.
        const std::uint64_t answered = poller_.pollsAnswered();
        if (!pause_->isChecked() && isVisible() && answered != drawnAt_) {
            drawnAt_ = answered;
            redraw();
        }
        showCounts();
    });
    redrawTimer_->start(kRedrawMs);
    countsSince_ = clock_();
    redraw();
}

void LiveMonitorWindow::buildControls() {
    polling_ = new QCheckBox("Polling");
    polling_->setObjectName("polling");
    polling_->setChecked(control_.polling());
    rate_ = new QSpinBox;
    rate_->setObjectName("rate");
    rate_->setRange(kMinPollRate, kMaxPollRate);
    rate_->setSuffix(" polls/s");
    rate_->setValue(savedPollRate());
    window_ = new QComboBox;
    window_->setObjectName("window");
    int chosen = 0;
    for (int i = 0; i < static_cast<int>(std::size(kWindowChoices)); ++i) {
        const int seconds = kWindowChoices[i];
        window_->addItem(seconds < 60 ? QString("%1 s").arg(seconds) : QString("%1 min").arg(seconds / 60), seconds);
        if (seconds == savedWindowSeconds()) chosen = i;
    }
    window_->setCurrentIndex(chosen);
    pause_ = new QCheckBox("Pause plots");
    pause_->setObjectName("pauseplots");
    auto* clear = new QPushButton("Clear");
    clear->setObjectName("clear");
    auto* exportButton = new QPushButton("Export CSV…");
    exportButton->setObjectName("export");
    exportButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportButton->setToolTip("Export the samples held as CSV (Ctrl+E)");
    counts_ = new TextLine;
    counts_->setObjectName("counts");
    counts_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* controls = new QHBoxLayout;
    controls->addWidget(polling_);
    controls->addWidget(rate_);
    controls->addWidget(new QLabel("Window"));
    controls->addWidget(window_);
    controls->addWidget(pause_);
    controls->addWidget(clear);
    controls->addWidget(exportButton);
    controls->addStretch();

    plots_ = {new LivePlot("Position", [](const Sample& s) { return s.position; }),
              new LivePlot("Load", [](const Sample& s) { return s.load; }),
              new LivePlot("Temperature", [](const Sample& s) { return s.temperature; }),
              new LivePlot("Voltage", [](const Sample& s) { return s.voltage; })};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) grid->addWidget(plots_[static_cast<std::size_t>(i)], i / 2, i % 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(grid, 1);
    layout->addWidget(counts_);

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
    connect(clear, &QPushButton::clicked, this, [this] {
        poller_.clearSamples();
        redraw();
    });
    connect(exportButton, &QPushButton::clicked, this, &LiveMonitorWindow::exportCsv);
}

void LiveMonitorWindow::redraw() {
    const double now = clock_();
    const int seconds = window_->currentData().toInt();
    for (LivePlot* plot : plots_) plot->draw(poller_.samples(), now, seconds);
}

void LiveMonitorWindow::showCounts() {
    const double elapsed = clock_() - countsSince_;
    const double rate = elapsed > 0.5 ? static_cast<double>(poller_.pollsAnswered()) / elapsed : 0.0;
    counts_->setText(QString("%1   polls sent %2, answered %3, missed %4   achieved %5 polls/s   samples held %6")
                         .arg(control_.polling() ? "polling" : "stopped")
                         .arg(poller_.pollsSent())
                         .arg(poller_.pollsAnswered())
                         .arg(poller_.pollsMissed())
                         .arg(rate, 0, 'f', 1)
                         .arg(poller_.samples().size()));
}

bool LiveMonitorWindow::exportSamples(const QString& path, QString* error) const {
    std::string out = sampleCsvHeader() + "\n";
    const auto& samples = poller_.samples();
    for (std::size_t i = 0; i < samples.size(); ++i) out += sampleAsCsv(samples[i]) + "\n";
    // Written whole or not at all, as every file the program saves.
    if (const auto problem = app::writeFileAtomically(path, QByteArray::fromStdString(out))) {
        if (error) *error = QString::fromStdString(*problem);
        return false;
    }
    return true;
}

void LiveMonitorWindow::exportCsv() {
    const platform::PanelAnswer answer = panels_->runSavePanel("csv");
    if (answer.result != platform::kPanelOK || answer.path.empty()) return;
    QString path = QString::fromStdString(answer.path);
    if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
    QString error;
    if (!exportSamples(path, &error)) {
        QMessageBox::warning(this, "Live Monitor", "The samples could not be exported:\n" + error);
    }
}

void LiveMonitorWindow::closeEvent(QCloseEvent* event) {
    // Closing the monitor stops its polls: nothing keeps the line busy unseen.
    polling_->setChecked(false);
    event->accept();
}

}  // namespace kestrel::monitor
