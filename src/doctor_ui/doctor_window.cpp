/*
 * Shows the doctor's checks as a table with a row per check and runs them on a worker thread. The
 * worker never touches a widget: it posts copies of the report to the window's thread, where rows
 * are filled in and the run is finished. Each run carries a generation number, and posted results
 * with an older number are dropped. A run ends by itself or through stop(), which raises a flag
 * the checks can poll and then joins the thread. The port has to be released by the program's own
 * connection before a run may open it.
 */
#include "doctor_ui/doctor_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/port_release.h"
#include "app/resource_paths.h"
#include "doctor/doctor.h"
#include "doctor/report_text.h"
#include "doctor/serial_board_line.h"
#include "platform/alert.h"
#include "platform/qt/qt_close_keys.h"
#include "platform/services.h"
#include "platform/text_format.h"
#include "state/shared_state.h"

namespace kestrel::doctor_ui {
namespace {

using platform::localized;

QString qt(const std::string& text) { return QString::fromStdString(text); }

enum Column { MarkColumn, CheckColumn, SeenColumn, FixColumn, ColumnCount };

QColor markColour(doctor::Mark mark) {
    switch (mark) {
        case doctor::Mark::Pass: return QColor("#5cb85c");
        case doctor::Mark::Warning: return QColor("#e0a030");
        case doctor::Mark::Failure: return QColor("#e05050");
    }
    return {};
}

// The flags leave out editing, so the user can select a cell but not change it. The table takes
// ownership once the item is set.
QTableWidgetItem* cell(const std::string& text) {
    auto* item = new QTableWidgetItem(qt(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

DoctorWindow::DoctorWindow(std::vector<std::string> portFolders, QWidget* parent)
    : QWidget(parent, Qt::Window),
      portFolders_(std::move(portFolders)),
      ruleSource_(doctor::ruleCopyIn(app::resourceDir())) {
    setObjectName("DoctorWindow");
    setWindowTitle(qt(localized("doctor_window_title")));
    resize(880, 540);
    build();
}

// The worker uses members of this object, so it must have ended before they are destroyed;
// destroying a joinable std::thread would also end the program.
DoctorWindow::~DoctorWindow() { stop(); }

void DoctorWindow::build() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* portLabel = new QLabel(qt(localized("doctor_port_label")));
    ports_ = new QComboBox;
    ports_->setObjectName("doctorPorts");
    ports_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    portLabel->setBuddy(ports_);
    run_ = new QPushButton(qt(localized("doctor_run")));
    run_->setObjectName("doctorRun");
    run_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    top->addWidget(portLabel);
    top->addWidget(ports_, 1);
    top->addWidget(run_);
    layout->addLayout(top);

    progress_ = new QProgressBar;
    // One step per check, so the bar's value is the number of rows passed.
    progress_->setRange(0, static_cast<int>(doctor::checkOrder().size()));
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(8);
    status_ = new QLabel;
    status_->setObjectName("doctorStatus");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(progress_);
    layout->addWidget(status_);

    table_ = new QTableWidget(static_cast<int>(doctor::checkOrder().size()), ColumnCount);
    table_->setObjectName("doctorTable");
    table_->setAccessibleName(qt(localized("doctor_checks")));
    table_->setHorizontalHeaderLabels({"", qt(localized("doctor_column_check")), qt(localized("doctor_column_seen")),
                                       qt(localized("doctor_column_fix"))});
    table_->verticalHeader()->hide();
    table_->setWordWrap(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(MarkColumn, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(CheckColumn, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(SeenColumn, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(FixColumn, QHeaderView::Stretch);
    layout->addWidget(table_, 1);

    auto* bottom = new QHBoxLayout;
    copy_ = new QPushButton(qt(localized("doctor_copy")));
    copy_->setObjectName("doctorCopy");
    copy_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    auto* close = new QPushButton(qt(localized("doctor_close")));
    bottom->addWidget(copy_);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(run_, &QPushButton::clicked, this, [this] { run(); });
    connect(copy_, &QPushButton::clicked, this, [this] { copyReport(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    platform::closeOnEscapeAndCtrlW(*this);
    // Comes last because it fills the table and sets the progress bar, the status and the copy
    // button, which must all exist by then.
    showWaiting();
}

void DoctorWindow::listPorts() {
    ports_->clear();
    for (const auto& port : state::allSerialPortsInfo) {
        // The name is what the user sees; the path travels as item data, and run() opens that.
        ports_->addItem(qt(port->name()), qt(port->path()));
    }
    // This entry has no data, which is how run() knows that there is no port to name.
    if (ports_->count() == 0) ports_->addItem(qt(localized("doctor_no_port_item")));
    const int chosen = state::SelectSerial ? ports_->findText(qt(state::SelectSerial->name())) : -1;
    // findText gives -1 for a port no longer listed, and the first entry is then selected.
    ports_->setCurrentIndex(std::max(chosen, 0));
}

void DoctorWindow::diagnoseChosenPort() {
    // Checked before the list is rebuilt, so the selection keeps naming the port being checked.
    if (running_) return;
    listPorts();
    run();
}

bool DoctorWindow::takePort(const std::string& name, const std::string& device) {
    if (!app::holdsPort(device)) return true;
    // A connection that works is only closed when the user says so; an attempt that
    // failed is over anyway.
    if (app::servoConnected()) {
        const platform::Alert question{platform::substituteObjects(localized("doctor_release_question"), {name}),
                                       localized("doctor_release_info"),
                                       {localized("doctor_release_button"), localized("CancelBT")}};
        // Any answer but the first button keeps the connection, and run() then gives up.
        if (platform::services().alerts->runModal(question) != platform::kAlertFirstButton) return false;
    }
    platform::logf("Doctor: closing the connection to {} to check it", name);
    app::releasePort();
    return true;
}

void DoctorWindow::run() {
    if (running_) return;
    // Joining is needed even though the work is over: assigning to a std::thread that is still
    // joinable ends the program.
    stop();  // the thread of a run that has ended
    doctor::DoctorOptions options;
    const QString device = ports_->currentData().toString();
    if (!device.isEmpty()) {
        options.port = device.toStdString();
        options.portName = ports_->currentText().toStdString();
        // Asked before anything is reset, so a refusal leaves the last report on show.
        if (!takePort(*options.portName, *options.port)) return;
    }
    options.cancelled = [this] { return stopping_.load(); };
    showWaiting();
    running_ = true;
    run_->setEnabled(false);
    // Copied into the worker's calls, so that each result can be told from those of a later run.
    const unsigned generation = ++generation_;
    worker_ = std::thread([this, options, generation] {
        // The line lives inside the thread's function, so its device is closed by the time a join
        // returns.
        doctor::SerialBoardLine line;
        const doctor::DoctorSystem system{platform::system::FileTree("/"), access_, programs_, bus_, portFolders_, 0,
                                          ruleSource_};
        auto report = doctor::runDoctor(system, line, options, [this, generation](const doctor::DoctorReport& soFar) {
            // The callback runs on the worker thread, so the report is copied and queued for the
            // window's thread. Being queued, it never holds the worker up while stop() is waiting
            // for it.
            QMetaObject::invokeMethod(this, [this, generation, soFar] { showCheck(generation, soFar); },
                                      Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(this, [this, generation, report = std::move(report)]() mutable {
            finish(generation, std::move(report));
        }, Qt::QueuedConnection);
    });
}

void DoctorWindow::showWaiting() {
    report_ = {};
    const auto& order = doctor::checkOrder();
    // A check's row is its place in checkOrder(), and showCheck() finds the row by the same rule.
    // Setting an item deletes the one that was there.
    for (std::size_t row = 0; row < order.size(); ++row) {
        const int r = static_cast<int>(row);
        table_->setItem(r, MarkColumn, cell(localized("doctor_waiting")));
        table_->item(r, MarkColumn)->setForeground(QColor("#8a909a"));
        table_->setItem(r, CheckColumn, cell(doctor::checkTitle(order[row])));
        table_->setItem(r, SeenColumn, cell(""));
        table_->setItem(r, FixColumn, cell(""));
    }
    table_->resizeRowsToContents();
    progress_->setValue(0);
    status_->setText(qt(platform::substituteObjects(localized("doctor_progress"), {doctor::checkTitle(order.front())})));
    copy_->setEnabled(false);
}

void DoctorWindow::showCheck(unsigned generation, const doctor::DoctorReport& soFar) {
    // The generation test drops calls that were still queued when their run was closed.
    if (generation != generation_ || soFar.checks.empty()) return;
    report_ = soFar;
    // The newest check is the last in the report, so each call fills in one row.
    const auto& check = soFar.checks.back();
    const auto& order = doctor::checkOrder();
    const auto row = static_cast<int>(std::find(order.begin(), order.end(), check.id) - order.begin());
    if (row >= static_cast<int>(order.size())) return;
    table_->setItem(row, MarkColumn, cell(doctor::markText(check.mark)));
    table_->item(row, MarkColumn)->setForeground(markColour(check.mark));
    table_->setItem(row, SeenColumn, cell(check.seen));
    table_->setItem(row, FixColumn, cell(check.fix));
    table_->resizeRowsToContents();
    // With row 2 done the bar stands at 3 and the status names the check of row 3; after the last
    // row there is no next check, and finish() writes the summary.
    progress_->setValue(row + 1);
    if (row + 1 < static_cast<int>(order.size())) {
        status_->setText(qt(platform::substituteObjects(localized("doctor_progress"), {doctor::checkTitle(order[row + 1])})));
    }
    copy_->setEnabled(true);
    platform::logf("Doctor {} {}: {}{}", check.id, doctor::markKey(check.mark), check.seen,
                   check.fix.empty() ? "" : " Fix: " + check.fix);
}

void DoctorWindow::finish(unsigned generation, doctor::DoctorReport report) {
    if (generation != generation_) return;
    report_ = std::move(report);
    // The thread itself is joined later, by the next run or the destructor.
    running_ = false;
    run_->setEnabled(true);
    progress_->setValue(progress_->maximum());
    status_->setText(qt(doctor::summaryLine(report_)));
    copy_->setEnabled(true);
}

void DoctorWindow::copyReport() {
    // During a run this copies the checks done so far.
    QApplication::clipboard()->setText(qt(doctor::reportText(report_)));
    status_->setText(qt(localized("doctor_copied")));
}

void DoctorWindow::stop() {
    stopping_ = true;
    // Blocks the window's thread until the worker returns, so a quick close depends on the checks
    // polling the flag. The flag is lowered only after the join; otherwise the next run would
    // start out cancelled.
    if (worker_.joinable()) worker_.join();
    stopping_ = false;
}

void DoctorWindow::closeEvent(QCloseEvent* event) {
    // A run on its way stops with the window: the port is let go at once.
    if (running_) {
        stop();
        // Results posted before the join are still in the event queue, and the new number makes
        // them stale. Without it a late finish() would replace the cancelled status.
        ++generation_;
        running_ = false;
        run_->setEnabled(true);
        status_->setText(qt(localized("doctor_cancelled")));
    }
    QWidget::closeEvent(event);
}

}  // namespace kestrel::doctor_ui
