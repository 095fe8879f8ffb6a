/*
 * Takes a check-up from its plan to a saved report and supplies the driver with its timing. A
 * single-shot timer calls the driver's tick() when the driver asks for it, and a repeating one
 * redraws the plots during a run. Changes come back through onChanged to runChanged(), which sets
 * the buttons, arms the next tick and passes a finished run to runEnded(). Whether a report comes
 * from a run, from new thresholds or from a file, it is kept in report_, and saving writes that
 * one. The redraw timer also marks a run whose end has not been shown yet, so the order in which
 * it is started and stopped matters.
 */
#include "checkup_ui/checkup_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/atomic_file.h"
#include "app/servo_readings.h"
#include "checkup_ui/checkup_plot.h"
#include "checkup_ui/plan_form.h"
#include "checkup_ui/results_area.h"
#include "checkup_ui/thresholds_form.h"
#include "checkup_ui/verdict_table.h"
#include "monitor/qt_text.h"
#include "platform/alert.h"
#include "platform/qt/qt_close_keys.h"
#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::checkup_ui {
namespace {

using platform::localized;
using monitor::qt;
using platform::substituteObject;
using platform::substituteObjects;

constexpr int kRedrawMs = 100;  // the plots follow a run ten times a second
// A report is text of a few megabytes at most; a bigger file is not one.
constexpr qint64 kMaxReportBytes = 64 * 1024 * 1024;

// The settings as the editor last read them, as the check-up's item values (the
// live items empty), for the thresholds' defaults before a run has read its own.
std::optional<checkup::ItemValues> settingsKnownNow() {
    const auto settings = app::settingsAsLastRead();
    if (!settings) return std::nullopt;
    checkup::ItemValues values{};
    // Both sides must start at the same item, and the settings must not be longer than the item
    // values. What they do not reach keeps its initial value.
    std::copy(settings->begin(), settings->end(), values.begin());
    return values;
}

// BadPlan has no text of its own here: start() checks the plan before it asks the driver, and
// shows the exact problem.
std::string refusalText(StartRefusal refusal) {
    switch (refusal) {
        case StartRefusal::NoServo: return localized("checkup_refused_no_servo");
        case StartRefusal::ChainRunning: return localized("checkup_refused_chain");
        case StartRefusal::BurstRunning: return localized("checkup_refused_burst");
        case StartRefusal::AlreadyRunning: return localized("checkup_refused_running");
        case StartRefusal::BadPlan:
        case StartRefusal::None: break;
    }
    return {};
}

std::string endText(EndReason reason) {
    switch (reason) {
        case EndReason::Completed: return localized("checkup_end_completed");
        case EndReason::Cancelled: return localized("checkup_end_cancelled");
        case EndReason::NoAnswer: return localized("checkup_end_no_answer");
        case EndReason::PortGone: return localized("checkup_end_port_gone");
        case EndReason::ServoGone: return localized("checkup_end_servo_gone");
        case EndReason::None: break;
    }
    return {};
}

// Describes what the record itself holds, so it serves opened files too. A lost port or servo has
// a text in endText() only.
std::string outcomeText(checkup::Outcome outcome) {
    switch (outcome) {
        case checkup::Outcome::Completed: return localized("checkup_outcome_completed");
        case checkup::Outcome::Cancelled: return localized("checkup_outcome_cancelled");
        case checkup::Outcome::NoAnswer: return localized("checkup_outcome_no_answer");
        case checkup::Outcome::Running: break;
    }
    return localized("checkup_outcome_running");
}

// The time is given in UTC, so a report reads the same on machines in different time zones. With a
// four-digit year the text takes 19 characters plus the terminator.
std::string startedText(std::chrono::sys_seconds started) {
    const std::time_t time = std::chrono::system_clock::to_time_t(started);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// Gives the text to show when the write failed, and nothing when it went well.
std::optional<std::string> writeText(const QString& path, const std::string& text) {
    if (auto problem = app::writeFileAtomically(path, QByteArray::fromStdString(text))) return problem->shown;
    return std::nullopt;
}

}  // namespace

CheckupWindow::CheckupWindow(CheckupDriver& driver, std::shared_ptr<platform::FilePanels> panels, QWidget* parent)
    : QWidget(parent, Qt::Window), driver_(driver), panels_(std::move(panels)) {
    setObjectName("CheckupWindow");
    setWindowTitle(qt(localized("checkup_title")));
    resize(900, 860);
    // While a run is on, Esc is its Cancel (the button's shortcut comes first).
    platform::closeOnEscapeAndCtrlW(*this);
    // Has to come first: the lines below and runChanged() use the widgets it creates.
    build();
    thresholds_->setServoSettings(settingsKnownNow());
    tickTimer_ = new QTimer(this);
    // The delay differs from tick to tick, so each one is armed by itself in armTick().
    tickTimer_->setSingleShot(true);
    tickTimer_->setTimerType(Qt::PreciseTimer);
    connect(tickTimer_, &QTimer::timeout, this, [this] {
        // A tick that moves nothing on, such as one that finds the line still taken, need not call
        // onChanged, so the timer is armed here as well.
        driver_.tick();
        armTick();
    });
    redrawTimer_ = new QTimer(this);
    connect(redrawTimer_, &QTimer::timeout, this, [this] {
        if (!driver_.sequence()) return;
        positionPlot_->draw(driver_.sequence()->record());
        loadPlot_->draw(driver_.sequence()->record());
    });
    driver_.onChanged = [this] { runChanged(); };
    // No change has been reported yet, so the buttons are set once by hand for the driver's
    // present state.
    runChanged();
}

// The driver is only borrowed and may live longer than the window. Its callback holds a pointer to
// this window and must not be called after it is gone.
CheckupWindow::~CheckupWindow() { driver_.onChanged = nullptr; }

void CheckupWindow::build() {
    plan_ = new PlanForm;
    thresholds_ = new ThresholdsForm;
    connect(thresholds_, &ThresholdsForm::changed, this, &CheckupWindow::judgeAgain);
    // The plan and the thresholds scroll when the screen is too short for them and
    // the result: a form is where a scroll bar serves best.
    auto* forms = new QWidget;
    auto* setup = new QHBoxLayout(forms);
    setup->setContentsMargins(0, 0, 0, 0);
    setup->addWidget(plan_);
    setup->addWidget(thresholds_, 1);
    auto* setupScroll = new QScrollArea;
    setupScroll->setObjectName("setup");
    setupScroll->setFrameShape(QFrame::NoFrame);
    setupScroll->setWidgetResizable(true);
    setupScroll->setWidget(forms);
    // The forms may shrink to a third of their smallest full height, so 600 pixels become 200 and
    // the rest is reached by scrolling.
    setupScroll->setMinimumHeight(forms->minimumSizeHint().height() / 3);
    // The keyboard goes to the fields, first to the lowest position; Tab through them
    // scrolls the one with the focus into view.
    setupScroll->setFocusPolicy(Qt::NoFocus);

    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    step_ = new QLabel;
    step_->setObjectName("step");
    message_ = new QLabel(qt(localized("checkup_idle")));
    message_->setObjectName("message");
    message_->setWordWrap(true);
    summary_ = new QLabel;
    summary_->setObjectName("summary");
    QFont strong = summary_->font();
    strong.setBold(true);
    summary_->setFont(strong);
    verdicts_ = new VerdictTable;
    positionPlot_ = new CheckupPlot(CheckupPlot::Kind::Position, qt(localized("checkup_plot_position")),
                                    {qt(localized("checkup_series_target")), qt(localized("checkup_series_reported"))});
    loadPlot_ = new CheckupPlot(CheckupPlot::Kind::Load, qt(localized("checkup_plot_load")),
                                {qt(localized("checkup_series_load"))});
    loadPlot_->setObjectName("loadplot");
    positionPlot_->setObjectName("positionplot");
    auto* results = new ResultsArea(verdicts_, positionPlot_, loadPlot_);
    results->setObjectName("results");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(setupScroll);
    layout->addWidget(buildControls());
    layout->addWidget(progress_);
    layout->addWidget(step_);
    layout->addWidget(message_);
    layout->addWidget(summary_);
    layout->addWidget(results, 1);
}

QWidget* CheckupWindow::buildControls() {
    auto button = [](const char* name, const std::string& text) {
        auto* b = new QPushButton(qt(text));
        b->setObjectName(name);
        return b;
    };
    start_ = button("start", localized("checkup_start"));
    cancel_ = button("cancel", localized("checkup_cancel"));
    save_ = button("save", localized("checkup_save"));
    open_ = button("open", localized("checkup_open"));
    start_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Acts only while the button is enabled, which runChanged() allows during a run. At other
    // times Esc is left to close the window.
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    // Ctrl+S is File › Save's in every window, and the fields take Ctrl+E themselves.
    save_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    open_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    withJson_ = new QCheckBox(qt(localized("checkup_save_json")));
    withJson_->setObjectName("withjson");
    withJson_->setChecked(true);
    connect(start_, &QPushButton::clicked, this, &CheckupWindow::start);
    connect(cancel_, &QPushButton::clicked, this, &CheckupWindow::cancel);
    connect(save_, &QPushButton::clicked, this, &CheckupWindow::saveFromPanel);
    connect(open_, &QPushButton::clicked, this, &CheckupWindow::openFromPanel);

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(start_);
    layout->addWidget(cancel_);
    layout->addStretch();
    layout->addWidget(open_);
    layout->addWidget(save_);
    layout->addWidget(withJson_);
    return row;
}

void CheckupWindow::start() {
    const checkup::CheckupPlan plan = plan_->plan();
    if (const auto problem = checkup::planProblem(plan)) {
        message_->setText(qt(substituteObject(localized("checkup_refused_plan"), problem->shown)));
        return;
    }
    // Cleared before the driver starts, since a change reported from inside driver_.start()
    // already looks at this flag.
    settingsTaken_ = false;
    // Running before the first action: a run that ends at once still ends here.
    redrawTimer_->start(kRedrawMs);
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const StartRefusal refusal = driver_.start(plan, now);
    if (refusal != StartRefusal::None) {
        // With the timer left on, runChanged() could take the end reason of an earlier run for a
        // new end.
        redrawTimer_->stop();
        message_->setText(qt(refusalText(refusal)));
        return;
    }
    // A run that is over by now has already put up its message and possibly its report, and
    // clearing would wipe them. The previous report goes only once a new run is really on, so a
    // refused start leaves it in place.
    if (driver_.running()) {
        message_->setText({});
        report_.reset();
        summary_->clear();
        verdicts_->show({});
    }
    // Brings the buttons up to date and arms the first tick, without counting on the driver to
    // have reported the start.
    runChanged();
}

// Only tells the driver; the buttons, the message and the report follow when the end comes back
// through onChanged.
void CheckupWindow::cancel() { driver_.cancel(); }

// Can be called at any time, as it works from the driver's present state and not from what has
// just changed. The driver, start(), runEnded() and the constructor all use it.
void CheckupWindow::runChanged() {
    const bool running = driver_.running();
    start_->setEnabled(!running);
    cancel_->setEnabled(running);
    open_->setEnabled(!running);
    save_->setEnabled(!running && report_.has_value());
    plan_->setEnabled(!running);
    if (running) {
        const auto& record = driver_.sequence()->record();
        // This method runs many times during a run, so the flag lets the settings through once, at
        // the first change that finds them in the record.
        if (!settingsTaken_ && record.settings) {
            // The run's own reading of the servo's limits sets the defaults.
            settingsTaken_ = true;
            thresholds_->setServoSettings(record.settings);
        }
        showProgress();
        // What has just happened may have moved the next due time, so the pending wait is
        // replaced.
        armTick();
    } else if (driver_.endReason() != EndReason::None && redrawTimer_->isActive()) {
        // The driver still gives its end reason after the run. The active redraw timer is what
        // tells an end not yet shown from one already dealt with.
        runEnded();
    }
}

// The driver must have a sequence, as it does during a run and when runEnded() calls. The bar
// counts in thousandths, so a progress of 0.256 becomes 256.
void CheckupWindow::showProgress() {
    const auto& sequence = *driver_.sequence();
    progress_->setValue(static_cast<int>(std::lround(sequence.progress() * 1000)));
    step_->setText(stepText());
}

QString CheckupWindow::stepText() const {
    const auto* sequence = driver_.sequence();
    if (!sequence) return {};
    const auto& record = sequence->record();
    switch (sequence->stage()) {
        case checkup::Stage::Settings:
            return qt(localized(driver_.waitingForLine() ? "checkup_step_waiting" : "checkup_step_settings"));
        case checkup::Stage::Sweep: {
            const auto targets = checkup::stepTargets(record.plan);
            const auto index = static_cast<std::size_t>(sequence->stepIndex());
            // The index counts from zero and is shown from one: with targets 300, 500 and 700,
            // index 1 reads as step 2 of 3, at 500. An index outside the plan's targets makes at()
            // throw.
            return qt(substituteObjects(localized("checkup_step_sweep"), {std::to_string(index + 1), std::to_string(targets.size()),
                                                             std::to_string(targets.at(index))}));
        }
        case checkup::Stage::Hold: {
            // Both times count from the run's first action. A hold that began at 12 s and lasts 5
            // s has 2.7 s left at 14.3 s, shown as 3. Past the end it stays at 0 until the stage
            // changes.
            const double left = record.hold.start + record.plan.holdSeconds - driver_.elapsed();
            return qt(substituteObjects(localized("checkup_step_hold"),
                           {std::to_string(record.hold.target), std::to_string(std::max(0, static_cast<int>(std::ceil(left))))}));
        }
        case checkup::Stage::Final: return qt(localized("checkup_step_final"));
        case checkup::Stage::Done: break;
    }
    return {};  // the message below says how the run ended
}

void CheckupWindow::runEnded() {
    // Must be stopped before runChanged() is called below, which would otherwise find it active
    // and come back here without end.
    redrawTimer_->stop();
    tickTimer_->stop();
    showProgress();
    message_->setText(qt(endText(driver_.endReason())));
    const auto& record = driver_.sequence()->record();
    // A run that read neither settings nor a sample has nothing to judge, so no report is made
    // from it.
    if (record.settings || !record.samples.empty()) {
        // The thresholds can still be edited during a run, unlike the plan, so the values that
        // count are those in the form now.
        report_ = checkup::makeReport(record, thresholds_->thresholds());
        showReport(*report_, {});
    }
    runChanged();
}

// `origin` is the file name for a report just opened, and empty for one judged here.
void CheckupWindow::showReport(const checkup::CheckupReport& report, const QString& origin) {
    const auto& record = report.record;
    const std::string overall = substituteObjects(localized("checkup_overall"),
                                     {gradeText(checkup::overallGrade(report.verdicts)).toStdString()});
    const std::string summary = substituteObjects(localized("checkup_summary"), {std::to_string(record.servoId),
                                                                    startedText(record.started),
                                                                    outcomeText(record.outcome)});
    summary_->setText(qt(summary + "   " + overall) + (origin.isEmpty() ? QString() : "   " + origin));
    verdicts_->show(report.verdicts);
    // For a run that has just ended this also draws the samples that came after the last timed
    // redraw.
    positionPlot_->draw(record);
    loadPlot_->draw(record);
    // Opening a file or judging again does not pass through runChanged(), so the button is enabled
    // here.
    save_->setEnabled(!driver_.running());
}

// Judges the same record by the thresholds now in the form. During a run it does nothing, as
// runEnded() reads the form anyway; with thresholds that cannot be used, the old verdicts stay.
void CheckupWindow::judgeAgain() {
    if (!report_ || driver_.running()) return;
    const checkup::Thresholds thresholds = thresholds_->thresholds();
    if (const auto problem = checkup::thresholdsProblem(thresholds)) {
        message_->setText(qt(substituteObject(localized("checkup_thresholds_problem"), problem->shown)));
        return;
    }
    report_ = checkup::makeReport(report_->record, thresholds);
    showReport(*report_, {});
}

void CheckupWindow::armTick() {
    const auto wait = driver_.untilNextTick();
    // Nothing is due by time. While the run is on, the next onChanged leads back here.
    if (!wait) {
        tickTimer_->stop();
        return;
    }
    // Rounded up, since a timer that fires early would find nothing due yet: 0.0042 s becomes 5
    // ms.
    tickTimer_->start(static_cast<int>(std::ceil(*wait * 1000)));
}

std::optional<std::string> CheckupWindow::saveReport(const QString& path, bool withJson) const {
    if (!report_) return localized("checkup_no_report");
    if (QFileInfo(path).suffix().compare("json", Qt::CaseInsensitive) == 0) {
        return writeText(path, checkup::reportJson(*report_));
    }
    // The page goes first, and if it fails the JSON is not tried. If only the JSON fails, the page
    // stays written and the reason is still returned.
    if (const auto problem = writeText(path, checkup::reportHtml(*report_))) return problem;
    if (!withJson) return std::nullopt;
    const QFileInfo html(path);
    // Only the last suffix is exchanged, so "left.arm.html" gets "left.arm.json" beside it.
    return writeText(html.dir().filePath(html.completeBaseName() + ".json"), checkup::reportJson(*report_));
}

std::optional<std::string> CheckupWindow::openReport(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString().toStdString();
    // Checked before reading, so that an oversized file is never loaded into memory.
    if (file.size() > kMaxReportBytes) return localized("checkup_report_too_big");
    const QByteArray bytes = file.readAll();
    // The view points into `bytes`, which has to stay alive and unchanged while it is parsed.
    const auto imported = checkup::readReportJson(std::string_view(bytes.constData(), bytes.size()));
    if (!imported.report) return imported.error ? imported.error->shown : localized("checkup_report_unreadable");
    // The first change to the window's state; the failures above have all returned by now, which
    // keeps the earlier report whole.
    report_ = *imported.report;
    // Makes the form agree with the verdicts shown. report_ is already the new one, so a change
    // signalled by the form would judge the opened record and not the one before.
    thresholds_->showChosen(report_->thresholds);
    message_->setText({});
    showReport(*report_, QFileInfo(path).fileName());
    return std::nullopt;
}

void CheckupWindow::saveFromPanel() {
    if (!report_) return;
    const auto& record = report_->record;
    const platform::PanelAnswer answer =
        panels_->runSavePanel("html", checkup::reportFileName(record.servoId, record.started, "html"));
    // Closing the panel without a choice is not an error, so nothing is said.
    if (answer.result != platform::kPanelOK || answer.path.empty()) return;
    QString path = QString::fromStdString(answer.path);
    // A bare "left" becomes "left.html"; a name that has a suffix keeps it, and ".json" makes
    // saveReport() write the JSON alone.
    if (QFileInfo(path).suffix().isEmpty()) path += ".html";
    if (const auto problem = saveReport(path, withJson_->isChecked())) {
        alert(localized("checkup_save_failed"), *problem);
        return;
    }
    message_->setText(qt(substituteObjects(localized("checkup_saved"), {QFileInfo(path).fileName().toStdString()})));
}

void CheckupWindow::openFromPanel() {
    const platform::PanelAnswer answer = panels_->runOpenPanel({"json"});
    if (answer.result != platform::kPanelOK || answer.path.empty()) return;
    // openReport() shows the report itself, which leaves only the failure to handle.
    if (const auto problem = openReport(QString::fromStdString(answer.path))) {
        alert(localized("checkup_open_failed"), *problem);
    }
}

void CheckupWindow::alert(const std::string& message, const std::string& informative) const {
    platform::services().alerts->runModal({message, informative, {localized("Confirm")}});
}

QString CheckupWindow::messageText() const { return message_->text(); }

// The driver's end comes back while the window still exists, so a run cut short by closing is
// wound up like one stopped with Cancel.
void CheckupWindow::closeEvent(QCloseEvent* event) {
    // A run goes no further than the window that shows it.
    driver_.cancel();
    event->accept();
}

}  // namespace kestrel::checkup_ui
