/*
 * Presents the stored snapshots in a table and turns button presses into calls on the shared
 * SnapshotContext. Results come back by signals: the list model reports rows added, removed or
 * changed, listChanged() runs, and through selectionChanged() it refreshes the name field and the
 * buttons. A table row number is also the index into context_.snapshots(), so the rows from
 * selectedRows() address the store directly. A typed name stays in the field, marked by its
 * modified flag, until applyTypedName() hands it to the context. Alerts and file panels can run
 * the event loop, so what is needed afterwards is copied or guarded beforehand.
 */
#include "app/snapshots_window.h"

#include <fmt/format.h>

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <numeric>

#include "app/atomic_file.h"
#include "app/replace_question.h"
#include "app/saved_data.h"
#include "app/servo_readings.h"
#include "app/snapshot_context.h"
#include "app/snapshot_fields.h"
#include "app/snapshot_list_model.h"
#include "app/window_places.h"
#include "platform/alert.h"
#include "platform/message.h"
#include "platform/qt/qt_close_keys.h"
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
// Given to both panels as the file type; exportPath() adds the matching ".json" ending itself.
constexpr const char* kSnapshotFileType = "json";

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Floored to whole seconds, so 12:00:00.9 counts as 12:00:00.
std::chrono::sys_seconds now() { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); }

// The first setting read from the servo that a snapshot could not hold, described.
std::optional<std::string> unsavableReading(const SettingValues& values) {
    // Items count from 1 and values from 0, so item 1 is values[0]. Both bounds are allowed
    // values: with a range of 1 to 10, 10 passes and 11 is described as "label: 11 (1~10)". Range
    // and item are dereferenced unchecked, so each item up to kSnapshotSettingCount must have
    // both.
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

// The wait cursor, for as long as it lives.
struct BusyCursor {
    // Override cursors stack, so each one set needs exactly one restore. The destructor gives it
    // on any way out of the scope, and copying is ruled out because a copy would restore a cursor
    // it never set.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The width of a time taken in `table`, as its item delegate lays text out (and the
// grid line), or of the column's header where that is wider.
int takenColumnWidth(const QTableView& table) {
    // The option is filled in by hand, as no row need exist yet to measure. Without HasDisplay the
    // style would leave the text out of the size.
    QStyleOptionViewItem option;
    option.initFrom(&table);
    option.font = table.font();
    option.fontMetrics = table.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = localTakenTime(now());
    const int text = table.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &table).width();
    return std::max(text + 1, table.horizontalHeader()->sectionSizeHint(SnapshotListModel::TakenColumn));
}

}  // namespace

SnapshotsWindow::SnapshotsWindow(SavedData& savedData, SnapshotContext& context,
                                 std::shared_ptr<platform::FilePanels> panels, QWidget* parent)
    : QWidget(parent, Qt::Window),
      ui_(std::make_unique<Ui::SnapshotsWindow>()),
      savedData_(savedData),
      context_(context),
      list_(new SnapshotListModel(context, this)),
      panels_(std::move(panels)) {
    ui_->setupUi(this);
    setObjectName("SnapshotsWindow");
    // Closing destroys the window, so open() builds a new one next time, and code that runs the
    // event loop must check that the window still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    platform::closeOnEscapeAndCtrlW(*this);
    // "[*]" shows as "*" while the store has unsaved changes, as in the main window.
    setWindowTitle(qt(localized("snapshots")) + "[*]");
    ui_->takeButton->setText(qt(localized("snapshot_take")));
    ui_->loadButton->setText(qt(localized("snapshot_load")));
    ui_->renameButton->setText(qt(localized("snapshot_rename")));
    ui_->deleteButton->setText(qt(localized("snapshot_delete")));
    ui_->exportButton->setText(qt(localized("snapshot_export")));
    ui_->importButton->setText(qt(localized("snapshot_import")));
    ui_->saveButton->setText(qt(localized("save")));
    ui_->nameLabel->setText(qt(localized("snapshot_name")));
    ui_->snapshotTable->setModel(list_);
    ui_->snapshotTable->setAccessibleName(qt(localized("snapshots")));
    QHeaderView* header = ui_->snapshotTable->horizontalHeader();
    header->setSectionResizeMode(SnapshotListModel::NameColumn, QHeaderView::Stretch);
    // Every time taken is as wide as any other: the column is set once, as the header
    // does not size its columns to contents again when rows come.
    header->setSectionResizeMode(SnapshotListModel::TakenColumn, QHeaderView::Fixed);
    header->resizeSection(SnapshotListModel::TakenColumn, takenColumnWidth(*ui_->snapshotTable));
    header->setSectionResizeMode(SnapshotListModel::ServoColumn, QHeaderView::ResizeToContents);
    // Has to come before listChanged() at the end of the constructor, which uses the hint label.
    placeEmptyHint();

    connect(ui_->takeButton, &QPushButton::clicked, this, [this] { takeSnapshot(); });
    connect(ui_->renameButton, &QPushButton::clicked, this, [this] { renameSelected(); });
    connect(ui_->nameField, &QLineEdit::returnPressed, this, [this] { renameSelected(); });
    // textEdited comes only from the user's typing, not from setText(), so filling in the selected
    // name does not pass for an edit.
    connect(ui_->nameField, &QLineEdit::textEdited, this, [this] { updateSaveButton(); });
    connect(ui_->deleteButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(ui_->loadButton, &QPushButton::clicked, this, [this] { loadSelectedIntoFields(); });
    connect(ui_->exportButton, &QPushButton::clicked, this, [this] { exportSnapshots(); });
    connect(ui_->importButton, &QPushButton::clicked, this, [this] { importSnapshots(); });
    connect(ui_->saveButton, &QPushButton::clicked, this, [this] { savedData_.saveAction(); });
    // The view gets its selection model from setModel(), so this connection has to follow that
    // call.
    connect(ui_->snapshotTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    // These two signals have the same signature and can share a loop; dataChanged takes other
    // arguments and is connected on its own.
    for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(list_, change, this, [this] { listChanged(); });
    }
    connect(list_, &QAbstractItemModel::dataChanged, this, [this] { listChanged(); });
    // The undo stack decides what counts as unsaved: undoing back to the clean state takes the
    // mark off the title again.
    connect(context_.undoManager(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowModified(!clean);
        updateSaveButton();
    });
    connect(&context_, &SnapshotContext::changeUndone, this, [this](const QString& change) {
        setStatus(fmt::format("{} {}", localized("snapshot_undone"), change.toStdString()));
    });
    connect(&context_, &SnapshotContext::changeRedone, this, [this](const QString& change) {
        setStatus(fmt::format("{} {}", localized("snapshot_redone"), change.toStdString()));
    });
    connect(&context_, &SnapshotContext::merged, this, [this](const std::string& description) { setStatus(description); });
    // Gives the context the two steps for a name still in the field: apply it, or show the user
    // why it cannot be applied.
    context_.setPendingEditCommitter(this, [this] { return commitPendingEdit(); },
                                     [this] { revealUncommittedName(); });
    // textChanged also comes from setText(), so the red frame goes when another snapshot's name
    // replaces the refused one, not only when the user types.
    connect(ui_->nameField, &QLineEdit::textChanged, this, [this] { markNameField(false); });
    // Escape in the name field drops what was typed: the selected snapshot's name again.
    auto* dropTyped = new QAction(ui_->nameField);
    dropTyped->setShortcut(Qt::Key_Escape);
    // Limits this Escape to the moments when the name field itself has the focus.
    dropTyped->setShortcutContext(Qt::WidgetShortcut);
    ui_->nameField->addAction(dropTyped);
    connect(dropTyped, &QAction::triggered, this, [this] { selectionChanged(); });
    // cleanChanged reports only later changes, so a store that already has unsaved changes must be
    // reflected here.
    setWindowModified(context_.hasChanges());
    listChanged();
}

// Defined here because the header only declares Ui::SnapshotsWindow, and the unique_ptr needs the
// complete type to delete it.
SnapshotsWindow::~SnapshotsWindow() = default;

SnapshotsWindow* SnapshotsWindow::open(SavedData& savedData, std::shared_ptr<platform::FilePanels> panels,
                                       QWidget* parent) {
    // The window is looked up among the children of `parent`, which must not be null; no separate
    // pointer is kept that could outlive a closed window.
    if (auto* shown = parent->findChild<SnapshotsWindow*>()) {
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    SnapshotContext* context = savedData.managedObjectContext();
    if (!context) return nullptr;
    auto* window = new SnapshotsWindow(savedData, *context, std::move(panels), parent);
    // Done before show(), so that the window does not appear in one place and then jump to
    // another.
    placeAndRemember(*window, "snapshots", [parent](QWidget& shown) { placeOver(shown, *parent); }, parent);
    window->show();
    return window;
}

void SnapshotsWindow::placeEmptyHint() {
    // Inside the list, below its header, for as long as the list is empty.
    QWidget* viewport = ui_->snapshotTable->viewport();
    emptyHint_ = new QLabel(qt(localized("snapshot_empty_hint")), viewport);
    emptyHint_->setObjectName("emptyHint");
    emptyHint_->setWordWrap(true);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setForegroundRole(QPalette::PlaceholderText);
    // Clicks pass through the label to the table underneath.
    emptyHint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The layout keeps the label filling the viewport as the window is resized, with a margin of
    // 24 pixels.
    auto* layout = new QVBoxLayout(viewport);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(emptyHint_);
}

// Also called once by the constructor, to set the hint and the buttons before any signal has come.
void SnapshotsWindow::listChanged() {
    emptyHint_->setVisible(context_.snapshots().empty());
    selectionChanged();
}

std::vector<std::size_t> SnapshotsWindow::selectedRows() const {
    std::vector<std::size_t> rows;
    const auto* model = ui_->snapshotTable->selectionModel();
    for (const QModelIndex& index : model->selectedRows()) rows.push_back(static_cast<std::size_t>(index.row()));
    // The selection model returns rows in no promised order; export relies on ascending ones to
    // keep the list's order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SnapshotsWindow::selectRows(const std::vector<std::size_t>& rows) {
    std::vector<std::size_t> wanted = rows;
    std::sort(wanted.begin(), wanted.end());
    // Rows past the end of the list are dropped, so a caller may pass rows that no longer exist.
    std::erase_if(wanted, [this](std::size_t row) { return row >= context_.snapshots().size(); });
    // One range for each run of neighbouring rows, selected in one change.
    QItemSelection selection;
    // Rows 7, 3, 4, 4 are sorted to 3, 4, 4, 7. The run grows while the next row is at most one
    // higher, which also swallows duplicates, giving the ranges 3 to 4 and 7 to 7.
    for (std::size_t from = 0; from < wanted.size();) {
        std::size_t to = from;
        while (to + 1 < wanted.size() && wanted[to + 1] <= wanted[to] + 1) ++to;
        selection.select(list_->index(static_cast<int>(wanted[from]), 0), list_->index(static_cast<int>(wanted[to]), 0));
        from = to + 1;
    }
    QItemSelectionModel* selected = ui_->snapshotTable->selectionModel();
    // Rows widens the column 0 indexes to whole rows. With no rows wanted this still clears the
    // old selection, and the return below then leaves the current row and the scroll position
    // alone.
    selected->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (wanted.empty()) return;
    const QModelIndex first = list_->index(static_cast<int>(wanted.front()), 0);
    // Moves the current row, from which the arrow keys continue; NoUpdate keeps that from changing
    // the selection just made.
    selected->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    ui_->snapshotTable->scrollTo(first);
}

void SnapshotsWindow::selectionChanged() {
    const auto rows = selectedRows();
    const bool one = rows.size() == 1;
    ui_->nameField->setEnabled(one);
    ui_->renameButton->setEnabled(one);
    ui_->loadButton->setEnabled(one);
    ui_->deleteButton->setEnabled(!rows.empty());
    // Needs no selection: with nothing selected, the whole list is exported.
    ui_->exportButton->setEnabled(!context_.snapshots().empty());
    // The stored name replaces whatever is in the field, so typing that was not applied is dropped
    // here. Escape in the field relies on this.
    ui_->nameField->setText(one ? qt(context_.snapshots()[rows.front()].name) : QString());
    ui_->nameField->setModified(false);
    // Comes after the modified flag is cleared, because the Save button depends on it.
    updateSaveButton();
}

void SnapshotsWindow::updateSaveButton() {
    // A name typed but not yet applied counts as something to save, even while the store itself
    // has no changes.
    ui_->saveButton->setEnabled(context_.hasChanges() || ui_->nameField->isModified());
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
    // Checked before the snapshot is built, so that the notice can give the setting with its value
    // and range.
    if (auto problem = unsavableReading(*values)) {
        showNotice(localized("snapshot_value_outside"), *problem);
        return;
    }
    SettingsSnapshot snapshot;
    snapshot.taken = now();
    // The first setting is the servo ID. It and the time must be set before the name, which is
    // made from both.
    snapshot.servoId = (*values)[0];
    snapshot.settings = *values;
    snapshot.name = fmt::format("{} {} {}", localized("snapshot_default_name"), snapshot.servoId,
                                localTakenTime(snapshot.taken).toStdString());
    // take() runs only when the snapshot has no problem. If take() itself refuses, the notice
    // appears without a reason.
    if (auto problem = protocol::snapshotProblem(snapshot); problem || !context_.take(snapshot)) {
        showNotice(localized("snapshot_bad_name"), problem ? problem->shown : std::string());
        return;
    }
    // The name is numbered when a snapshot of that servo was taken in the same second.
    selectRows({context_.snapshots().size() - 1});
    // Read back from the list rather than from the local snapshot, which does not show a number
    // added to the name.
    setStatus(fmt::format("{} {}", localized("snapshot_taken"), context_.snapshots().back().name));
}

std::optional<std::string> SnapshotsWindow::applyTypedName() {
    const auto rows = selectedRows();
    // No result means no objection, which covers having nothing to rename: with no row or several
    // rows selected, the caller carries on as after a success.
    if (rows.size() != 1) return std::nullopt;
    const std::size_t row = rows.front();
    const std::string name = ui_->nameField->text().toStdString();
    if (auto problem = context_.renameProblem(row, name)) return problem;
    // Compared before rename(), after which the two would be equal. An unchanged name leaves the
    // status line as it was.
    const bool renamed = context_.snapshots()[row].name != name;
    context_.rename(row, name);
    // Cleared here too, as a name typed back to its stored form need not produce any change in the
    // list.
    ui_->nameField->setModified(false);
    updateSaveButton();
    if (renamed) setStatus(fmt::format("{} {}", localized("snapshot_renamed"), name));
    return std::nullopt;
}

bool SnapshotsWindow::commitPendingEdit() {
    if (!ui_->nameField->isModified()) return true;
    if (auto problem = applyTypedName()) {
        // The refused text stays in the field with its modified flag set, so the next call tries
        // it again.
        setStatus(*problem);
        return false;
    }
    return true;
}

void SnapshotsWindow::revealUncommittedName() {
    // The quit stopped at the name typed here: show it, and say why Kestrel is still running.
    const auto rows = selectedRows();
    // Worked out before any events run, while the selection and the field are still those that
    // stopped the quit.
    const auto problem = rows.size() == 1 ? context_.renameProblem(rows.front(), ui_->nameField->text().toStdString())
                                          : std::nullopt;
    // Bringing the window up and the alert both run the event loop: the window may
    // be closed meanwhile.
    const QPointer<SnapshotsWindow> alive(this);
    // Returns false when the window was closed while coming to the front; no member may be touched
    // after that.
    auto showField = [this, &alive] {
        bringToFront();
        if (!alive) return false;
        ui_->nameField->setFocus();
        ui_->nameField->selectAll();
        return true;
    };
    if (!showField()) return;
    markNameField(true);
    platform::services().alerts->runModal(
        {localized("quit_stopped"),
         platform::substituteObject(localized("quit_stopped_by_name"), problem.value_or(std::string())),
         {localized("Confirm")}});
    // The alert took the focus, so the field gets it back, its text selected and ready to be typed
    // over.
    if (alive) showField();
}

void SnapshotsWindow::bringToFront() {
    show();
    raise();
    activateWindow();
    // The window system makes the window active a moment later; the alert that follows
    // belongs over this window, so wait for that moment (a short while at most).
    if (isActiveWindow() || !windowHandle()) return;
    QEventLoop activation;
    // The loop ends at the window's activation or after 500 ms, whichever is first. Timer and
    // connection are both tied to `activation`, so neither can fire into it once it is destroyed.
    QTimer::singleShot(500, &activation, &QEventLoop::quit);
    connect(qApp, &QGuiApplication::focusWindowChanged, &activation, [this, &activation](QWindow* focused) {
        if (focused == windowHandle()) activation.quit();
    });
    // Must stay the last step: the window may have been closed by the time this returns.
    activation.exec();
}

void SnapshotsWindow::markNameField(bool marked) {
    // A red frame on the dark style until the text changes.
    ui_->nameField->setStyleSheet(marked ? QStringLiteral("QLineEdit { border: 2px solid #e0483e; }") : QString());
    ui_->nameField->setProperty("uncommitted", marked);
}

void SnapshotsWindow::renameSelected() {
    // The user asked for this rename, so a refusal is shown as an alert, while commitPendingEdit()
    // only writes it to the status line.
    if (auto problem = applyTypedName()) showNotice(localized("snapshot_bad_name"), *problem);
}

void SnapshotsWindow::deleteSelected() {
    const auto rows = selectedRows();
    if (rows.empty()) return;
    context_.remove(rows);
    // Counts the rows noted before the removal, as the selection has changed by now.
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
    // Copied before the save panel opens, so the export holds what was chosen when the button was
    // pressed.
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
        showNotice(localized("snapshot_export_failed"), problem->shown);
        return;
    }
    setStatus(fmt::format("{} {} \u2192 {}", localized("snapshot_exported"), chosen.size(), *path));
}

std::optional<std::string> SnapshotsWindow::exportPath() {
    if (!panels_) return std::nullopt;
    const platform::PanelAnswer answer = panels_->runSavePanel(kSnapshotFileType);
    // Cancelling is not a failure: the caller stops without a notice.
    if (answer.result != platform::kPanelOK || answer.path.empty()) return std::nullopt;
    // Export files end in ".json", so that the import panel offers them. When the
    // ending is added here, the panel has not asked about replacing that file.
    std::string path = answer.path;
    // "servo.json" is returned as it is; "servo" becomes "servo.json" and needs mayReplace() to
    // agree. The comparison is case-sensitive, so "servo.JSON" becomes "servo.JSON.json".
    if (!path.ends_with(".json")) {
        path += ".json";
        if (!mayReplace(path)) return std::nullopt;
    }
    return path;
}

void SnapshotsWindow::importSnapshots() {
    if (!panels_) return;
    const platform::PanelAnswer answer = panels_->runOpenPanel({kSnapshotFileType});
    if (answer.result != platform::kPanelOK || answer.path.empty()) return;
    std::optional<std::string> refused;
    {
        // The largest file the import reads takes about a second.
        const BusyCursor busy;
        // The inner block ends before the notice, so the alert is not shown under the wait cursor.
        refused = importFile(answer.path);
    }
    if (refused) showNotice(localized("snapshot_import_failed"), fmt::format("{}\n{}", answer.path, *refused));
}

std::optional<std::string> SnapshotsWindow::importFile(const std::string& path) {
    QFile file(qt(path));
    if (!file.open(QIODevice::ReadOnly)) return file.errorString().toStdString();
    if (file.size() > kMaxImportBytes) return localized("snapshot_file_too_large");
    // size() can be out of date or unknown, as for a file still growing, so one byte more than the
    // limit is asked for. A file of exactly 16777216 bytes passes; getting 16777217 shows that it
    // is too large.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (bytes.size() > kMaxImportBytes) return localized("snapshot_file_too_large");
    auto imported = protocol::importSnapshotsJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (imported.error) return imported.error->shown;
    if (imported.snapshots.empty()) return localized("snapshot_file_empty");
    // Both numbers are needed after import(), when the list has grown and the vector has been
    // moved from.
    const std::size_t first = context_.snapshots().size();
    const std::size_t count = imported.snapshots.size();
    const auto renamed = context_.import(std::move(imported.snapshots));
    // An empty result means nothing was imported; a result of 0 is a success in which no name had
    // to change.
    if (!renamed) return localized("snapshot_file_empty");
    std::vector<std::size_t> added(count);
    // Imported snapshots go to the end of the list: with 4 held and 3 imported, rows 4, 5 and 6
    // are selected.
    std::iota(added.begin(), added.end(), first);
    selectRows(added);
    std::string status = fmt::format("{} {}", localized("snapshot_imported"), count);
    if (*renamed > 0) {
        status += fmt::format("{}{} {}", platform::sentenceJoin().shown, localized("snapshot_imported_renamed"), *renamed);
    }
    setStatus(status);
    return std::nullopt;
}

}  // namespace kestrel::app
