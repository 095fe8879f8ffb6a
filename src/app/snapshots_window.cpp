#include "app/snapshots_window.h"

#include <fmt/format.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>

#include <chrono>

#include "app/atomic_file.h"
#include "app/saved_data.h"
#include "app/servo_readings.h"
#include "app/snapshot_context.h"
#include "app/snapshot_fields.h"
#include "platform/alert.h"
#include "platform/services.h"
#include "platform/text_format.h"
#include "protocol/parameter_map.h"
#include "protocol/setting_bounds.h"
#include "state/shared_state.h"
#include "ui_snapshots_window.h"

namespace kestrel::app {

using platform::localized;
using protocol::SettingsSnapshot;

namespace {

// An import file larger than this is not a snapshot file; it is refused unread.
constexpr qint64 kMaxImportBytes = 16 * 1024 * 1024;
constexpr const char* kSnapshotFileType = "json";

QString qt(const std::string& text) { return QString::fromStdString(text); }

QDateTime localTime(std::chrono::sys_seconds time) {
    return QDateTime::fromSecsSinceEpoch(time.time_since_epoch().count()).toLocalTime();
}

std::chrono::sys_seconds now() { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); }

// The first setting read from the servo that a snapshot could not hold, described.
std::optional<std::string> unsavableReading(const SettingValues& values) {
    for (int item = 1; item <= protocol::kSnapshotSettingCount; ++item) {
        const auto range = protocol::settingRange(item);
        const std::int32_t value = values[static_cast<std::size_t>(item - 1)];
        if (value < range->minvalue || value > range->maxvalue) {
            return fmt::format("{}: {} ({}~{})", localized(protocol::parameterItem(item)->labelKey), value,
                               range->minvalue, range->maxvalue);
        }
    }
    return std::nullopt;
}

}  // namespace

SnapshotsWindow::SnapshotsWindow(SnapshotContext& context, std::shared_ptr<platform::FilePanels> panels,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      ui_(std::make_unique<Ui::SnapshotsWindow>()),
      context_(context),
      panels_(std::move(panels)) {
    ui_->setupUi(this);
    setObjectName("SnapshotsWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qt(localized("snapshots")));
    ui_->takeButton->setText(qt(localized("snapshot_take")));
    ui_->loadButton->setText(qt(localized("snapshot_load")));
    ui_->renameButton->setText(qt(localized("snapshot_rename")));
    ui_->deleteButton->setText(qt(localized("snapshot_delete")));
    ui_->exportButton->setText(qt(localized("snapshot_export")));
    ui_->importButton->setText(qt(localized("snapshot_import")));
    ui_->nameLabel->setText(qt(localized("snapshot_name")));
    QHeaderView* header = ui_->snapshotTable->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    ui_->snapshotTable->setHorizontalHeaderLabels({qt(localized("snapshot_column_name")),
                                                   qt(localized("snapshot_column_taken")),
                                                   qt(localized("snapshot_column_servo"))});

    connect(ui_->takeButton, &QPushButton::clicked, this, [this] { takeSnapshot(); });
    connect(ui_->renameButton, &QPushButton::clicked, this, [this] { renameSelected(); });
    connect(ui_->nameField, &QLineEdit::returnPressed, this, [this] { renameSelected(); });
    connect(ui_->deleteButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(ui_->loadButton, &QPushButton::clicked, this, [this] { loadSelectedIntoFields(); });
    connect(ui_->exportButton, &QPushButton::clicked, this, [this] { exportSnapshots(); });
    connect(ui_->importButton, &QPushButton::clicked, this, [this] { importSnapshots(); });
    connect(ui_->snapshotTable, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(&context_, &SnapshotContext::snapshotsChanged, this, [this] { refill(); });
    context_.setPendingEditCommitter(this, [this] { return commitPendingEdit(); });
    refill();
}

SnapshotsWindow::~SnapshotsWindow() = default;

SnapshotsWindow* SnapshotsWindow::open(SavedData& savedData, std::shared_ptr<platform::FilePanels> panels,
                                       QWidget* parent) {
    if (auto* shown = parent->findChild<SnapshotsWindow*>()) {
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    SnapshotContext* context = savedData.managedObjectContext();
    if (!context) return nullptr;
    auto* window = new SnapshotsWindow(*context, std::move(panels), parent);
    window->show();
    return window;
}

void SnapshotsWindow::refill() {
    const auto keep = selectedRows();
    QTableWidget* table = ui_->snapshotTable;
    const QSignalBlocker quiet(table);
    const auto& snapshots = context_.snapshots();
    table->setRowCount(static_cast<int>(snapshots.size()));
    for (std::size_t row = 0; row < snapshots.size(); ++row) {
        const SettingsSnapshot& snapshot = snapshots[row];
        const int r = static_cast<int>(row);
        table->setItem(r, 0, new QTableWidgetItem(qt(snapshot.name)));
        table->setItem(r, 1, new QTableWidgetItem(localTime(snapshot.taken).toString("yyyy-MM-dd HH:mm:ss")));
        table->setItem(r, 2, new QTableWidgetItem(QString::number(snapshot.servoId)));
    }
    std::vector<std::size_t> still;
    for (std::size_t row : keep) {
        if (row < snapshots.size()) still.push_back(row);
    }
    selectRows(still);
    selectionChanged();
}

std::vector<std::size_t> SnapshotsWindow::selectedRows() const {
    std::vector<std::size_t> rows;
    const auto* model = ui_->snapshotTable->selectionModel();
    for (const QModelIndex& index : model->selectedRows()) rows.push_back(static_cast<std::size_t>(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SnapshotsWindow::selectRows(const std::vector<std::size_t>& rows) {
    QTableWidget* table = ui_->snapshotTable;
    table->clearSelection();
    for (std::size_t row : rows) {
        if (row >= static_cast<std::size_t>(table->rowCount())) continue;
        table->selectionModel()->select(table->model()->index(static_cast<int>(row), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void SnapshotsWindow::selectionChanged() {
    const auto rows = selectedRows();
    const bool one = rows.size() == 1;
    ui_->nameField->setEnabled(one);
    ui_->renameButton->setEnabled(one);
    ui_->loadButton->setEnabled(one);
    ui_->deleteButton->setEnabled(!rows.empty());
    ui_->exportButton->setEnabled(!context_.snapshots().empty());
    ui_->nameField->setText(one ? qt(context_.snapshots()[rows.front()].name) : QString());
    ui_->nameField->setModified(false);
}

std::string SnapshotsWindow::statusText() const { return ui_->statusLine->text().toStdString(); }
void SnapshotsWindow::setStatus(const std::string& text) { ui_->statusLine->setText(qt(text)); }

void SnapshotsWindow::showNotice(const std::string& message, const std::string& informative) {
    platform::services().alerts->runModal({message, informative, {localized("Confirm")}});
}

void SnapshotsWindow::takeSnapshot() {
    const auto values = settingsAsLastRead();
    if (!values || state::CanUseKestrel != "true") {
        showNotice(localized("snapshot_no_servo_read"), localized("snapshot_no_servo_read_info"));
        return;
    }
    if (auto problem = unsavableReading(*values)) {
        showNotice(localized("snapshot_value_outside"), *problem);
        return;
    }
    SettingsSnapshot snapshot;
    snapshot.taken = now();
    snapshot.servoId = (*values)[0];
    snapshot.settings = *values;
    snapshot.name = fmt::format("{} {} {}", localized("snapshot_default_name"), snapshot.servoId,
                                localTime(snapshot.taken).toString("yyyy-MM-dd HH:mm:ss").toStdString());
    if (auto problem = protocol::snapshotProblem(snapshot); problem || !context_.take(snapshot)) {
        showNotice(localized("snapshot_bad_name"), problem.value_or(std::string()));
        return;
    }
    selectRows({context_.snapshots().size() - 1});
    setStatus(fmt::format("{} {}", localized("snapshot_taken"), snapshot.name));
}

bool SnapshotsWindow::commitPendingEdit() {
    if (!ui_->nameField->isModified()) return true;
    const auto rows = selectedRows();
    if (rows.size() != 1) return true;
    const std::string name = ui_->nameField->text().toStdString();
    if (auto problem = protocol::nameProblem(name)) {
        setStatus(*problem);
        return false;
    }
    context_.rename(rows.front(), name);
    ui_->nameField->setModified(false);
    return true;
}

void SnapshotsWindow::renameSelected() {
    const auto rows = selectedRows();
    if (rows.size() != 1) return;
    const std::string name = ui_->nameField->text().toStdString();
    if (auto problem = protocol::nameProblem(name)) {
        showNotice(localized("snapshot_bad_name"), *problem);
        return;
    }
    context_.rename(rows.front(), name);
    ui_->nameField->setModified(false);
}

void SnapshotsWindow::deleteSelected() {
    const auto rows = selectedRows();
    if (rows.empty()) return;
    context_.remove(rows);
    setStatus(fmt::format("{} {}", localized("snapshot_deleted"), rows.size()));
}

void SnapshotsWindow::loadSelectedIntoFields() {
    const auto rows = selectedRows();
    if (rows.size() != 1) return;
    if (state::CanUseKestrel != "true") {
        showNotice(localized("snapshot_no_servo_to_load"), localized("snapshot_no_servo_read_info"));
        return;
    }
    // A copy: the entry check's alerts run the event loop, and the list may change.
    const SettingsSnapshot snapshot = context_.snapshots()[rows.front()];
    setStatus(describeDifferences(loadIntoFields(snapshot)));
}

void SnapshotsWindow::exportSnapshots() {
    std::vector<SettingsSnapshot> chosen;
    const auto rows = selectedRows();
    if (rows.empty()) {
        chosen = context_.snapshots();
    } else {
        for (std::size_t row : rows) chosen.push_back(context_.snapshots()[row]);
    }
    if (chosen.empty()) return;
    const auto path = exportPath();
    if (!path) return;
    if (auto problem = writeFileAtomically(qt(*path), QByteArray::fromStdString(protocol::exportSnapshotsJson(chosen)))) {
        showNotice(localized("snapshot_export_failed"), *problem);
        return;
    }
    setStatus(fmt::format("{} {} \u2192 {}", localized("snapshot_exported"), chosen.size(), *path));
}

std::optional<std::string> SnapshotsWindow::exportPath() {
    if (!panels_) return std::nullopt;
    const platform::PanelAnswer answer = panels_->runSavePanel(kSnapshotFileType);
    if (answer.result != platform::kPanelOK || answer.path.empty()) return std::nullopt;
    // Export files end in ".json", so that the import panel offers them. When the
    // ending is added here, the panel has not asked about replacing that file.
    std::string path = answer.path;
    if (!path.ends_with(".json")) {
        path += ".json";
        if (QFileInfo::exists(qt(path))) {
            const int replace = platform::services().alerts->runModal(
                {localized("snapshot_replace_question"), path, {localized("snapshot_replace"), localized("Cancel")}});
            if (replace != platform::kAlertFirstButton) return std::nullopt;
        }
    }
    return path;
}

void SnapshotsWindow::importSnapshots() {
    if (!panels_) return;
    const platform::PanelAnswer answer = panels_->runOpenPanel({kSnapshotFileType});
    if (answer.result != platform::kPanelOK || answer.path.empty()) return;
    const std::string& path = answer.path;
    auto refuse = [&](const std::string& why) {
        showNotice(localized("snapshot_import_failed"), fmt::format("{}\n{}", path, why));
    };
    QFile file(qt(path));
    if (!file.open(QIODevice::ReadOnly)) return refuse(file.errorString().toStdString());
    if (file.size() > kMaxImportBytes) return refuse(localized("snapshot_file_too_large"));
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (bytes.size() > kMaxImportBytes) return refuse(localized("snapshot_file_too_large"));
    auto imported = protocol::importSnapshotsJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (imported.error) return refuse(*imported.error);
    if (imported.snapshots.empty()) return refuse(localized("snapshot_file_empty"));
    const std::size_t first = context_.snapshots().size();
    const std::size_t count = imported.snapshots.size();
    context_.import(std::move(imported.snapshots));
    std::vector<std::size_t> added;
    for (std::size_t i = 0; i < count; ++i) added.push_back(first + i);
    selectRows(added);
    setStatus(fmt::format("{} {}", localized("snapshot_imported"), count));
}

}  // namespace kestrel::app
