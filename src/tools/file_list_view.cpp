/*
 * Runs the window that lists a folder's header files, previews the selected one and deletes it on
 * request. Opening the window, choosing a folder and hearing of a written table all lead to
 * showFolder(), which sets folder_, has the names read and the table refilled, and so clears the
 * selection state. Selecting a row reads the file and keeps its name and identity, which cancel()
 * later hands to the deletion. Names, rows and selection state must change together, since a row
 * number is used as an index into hFiles.
 */
#include "tools/file_list_view.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTableWidget>

#include "app/remembered_settings.h"
#include "platform/alert.h"
#include "platform/qt/qt_close_keys.h"
#include "platform/text_format.h"
#include "state/shared_state.h"
#include "tools/header_listing.h"
#include "ui_file_list_view.h"

namespace kestrel::tools {

using platform::describeList;
using platform::localized;
using platform::logf;
using platform::logLine;
using platform::substituteObject;
using platform::substituteObjects;

namespace {

constexpr int kRowHeight = 30;
// The one column's identifier, which a cell is made for.
const char* const kNameColumn = "name";

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The place in the text is filled first and the reason is appended afterwards, so a "%@" inside
// the reason stays as it is.
std::string withReason(const std::string& text, const std::string& value, const std::string& reason) {
    return substituteObject(text, value) + " " + reason;
}

// The folder the last table went to in this run; else the one the browser showed last
// time; else none.
std::string startingFolder() {
    // An empty text counts as no folder here, just like no value, so both fall through to the
    // remembered one.
    if (state::filepath && !state::filepath->empty()) return *state::filepath;
    return app::RememberedSettings().headerFolder().value_or("");
}

}  // namespace

FileListView::FileListView(std::shared_ptr<platform::FilePanels> panels, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::FileListView>()), panels_(std::move(panels)) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    platform::closeOnEscapeAndCtrlW(*this);
    // Fills the window before the signals are connected, so the first listing triggers none of the
    // handlers below.
    viewDidLoad();
    connect(ui_->FileTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(ui_->cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(ui_->folder, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(ui_->refresh, &QPushButton::clicked, this, [this] { reloadListing(); });
}

// Defined here because the generated Ui class is complete only where its header is included, and
// unique_ptr needs the whole type to delete it.
FileListView::~FileListView() = default;

void FileListView::viewDidLoad() {
    setWindowTitle(qt(localized("browser_title")));
    ui_->folderLabel->setText(qt(localized("browser_folder")));
    ui_->folder->setText(qt(localized("browser_choose_folder")));
    ui_->refresh->setText(qt(localized("browser_refresh")));
    ui_->refresh->setShortcut(QKeySequence::Refresh);
    ui_->cancel->setText(qt(localized("browser_delete")));
    auto* header = new QTableWidgetItem(qt(localized("browser_name_column")));
    // reloadTable() reads this identifier back from the header item, so the item must be in place
    // before the first listing.
    header->setData(Qt::UserRole, QString(kNameColumn));
    ui_->FileTableView->setHorizontalHeaderItem(0, header);
    ui_->FileTableView->setAccessibleName(qt(localized("browser_files")));
    ui_->preview->setAccessibleName(qt(localized("browser_preview")));
    ui_->FileTableView->horizontalHeader()->setStretchLastSection(true);
    ui_->FileTableView->verticalHeader()->setVisible(false);
    ui_->FileTableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_->FileTableView->verticalHeader()->setDefaultSectionSize(kRowHeight);

    ui_->preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    _FileSystem = std::make_unique<FileSystem>();
    // The file utility keeps a plain pointer to this window. The window owns the utility, so the
    // pointer is not used after the window is gone.
    _FileSystem->setDelegate(this);
    showFolder(startingFolder());
}

QTableWidget* FileListView::FileTableView() const { return ui_->FileTableView; }
QString FileListView::previewText() const { return ui_->preview->toPlainText(); }
std::string FileListView::shownFolder() const { return folder_; }
QString FileListView::statusText() const { return ui_->status->text(); }
bool FileListView::canDelete() const { return ui_->cancel->isEnabled(); }

void FileListView::showStatus(const std::string& text) { ui_->status->setText(qt(text)); }

void FileListView::FileResult(const std::string& text) { logLine(text); }

bool FileListView::showFolder(const std::string& folder) {
    folder_ = folder;
    const bool listed = reloadListing();
    // A folder that could be listed is the one to show at the next start.
    if (listed) {
        app::RememberedSettings remembered;
        // With nothing remembered yet the comparison is unequal too, so the first folder is
        // stored; an unchanged folder is not written again.
        if (remembered.headerFolder() != folder) remembered.setHeaderFolder(folder);
    }
    return listed;
}

// The table is refilled even when the listing failed: hFiles is empty then, so no rows of an
// earlier folder stay behind.
bool FileListView::reloadListing() {
    const bool listed = listFolder();
    reloadTable();
    return listed;
}

// showFolder() puts the file count in the status line, so the message about the written table must
// come after it to be seen.
void FileListView::tableWritten(const std::string& folder) {
    // When the listing fails, its status line says why.
    if (showFolder(folder)) showStatus(substituteObject(localized("browser_table_written"), folder));
}

bool FileListView::listFolder() {
    ui_->folderPath->setText(qt(folder_));
    if (folder_.empty()) {
        hFiles.clear();
        logLine(describeList(hFiles));
        showStatus(localized("browser_no_folder"));
        return false;
    }
    HeaderListing listing = listHeaderFiles(folder_);
    hFiles = std::move(listing.names);
    logLine(describeList(hFiles));
    if (!listing.error.empty()) {
        showStatus(withReason(localized("browser_listing_failed"), folder_, listing.error));
        return false;
    }
    showStatus(substituteObject(localized("browser_file_count"), std::to_string(hFiles.size())));
    return true;
}

void FileListView::reloadTable() {
    auto* table = ui_->FileTableView;
    // Keeps tableViewSelectionDidChange() from running while the rows are rebuilt;
    // clearSelectionState() does its work at the end, once the table matches hFiles.
    const QSignalBlocker quiet(table->selectionModel());
    table->clearSelection();
    table->setRowCount(numberOfRowsInTableView());
    const std::string identifier = table->horizontalHeaderItem(0)->data(Qt::UserRole).toString().toStdString();
    for (int row = 0; row < table->rowCount(); ++row) {
        logLine(identifier);
        // The table takes ownership of the item and deletes the one it replaces.
        table->setItem(row, 0, new QTableWidgetItem(qt(hFiles[static_cast<std::size_t>(row)])));
    }
    clearSelectionState();
}

// Name, identity, preview and button are reset together, so that cancel() has nothing to act on
// until a row is selected again.
void FileListView::clearSelectionState() {
    SelectFileName.clear();
    selectedIdentity_.reset();
    ui_->preview->clear();
    ui_->cancel->setEnabled(false);
}

// The first selected row is used as an index into hFiles: with 3 names, rows 0 to 2 select a file,
// while -1 and 3 clear the state.
void FileListView::tableViewSelectionDidChange() {
    const auto rows = ui_->FileTableView->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.front().row();
    // A cleared selection (row -1) or a row past the listing names no file.
    if (row < 0 || row >= numberOfRowsInTableView()) {
        logf("Select Row is {},FileName={}", row, "(null)");
        clearSelectionState();
        return;
    }
    const std::string& name = hFiles[static_cast<std::size_t>(row)];
    logf("Select Row is {},FileName={}", row, name);
    // preview() sets selectedIdentity_, so it must run before the delete button is decided below.
    preview(name);
    SelectFileName = name;
    // Only a file that was there when it was selected can be deleted: the deletion
    // checks that it is still that file.
    ui_->cancel->setEnabled(selectedIdentity_.has_value());
}

void FileListView::preview(const std::string& name) {
    // The previous file's text goes first, so that two are never held at once.
    ui_->preview->clear();
    const TextFileRead read = _FileSystem->ReadFile(folder_, name, kPreviewBytes);
    // Set before the text is checked, so the delete button depends on the identity and not on
    // whether the text could be read.
    selectedIdentity_ = read.identity;
    if (!read.text) {
        showStatus(withReason(localized("browser_read_failed"), name, _FileSystem->lastError()));
        return;
    }
    if (!read.isBeginningOnly()) {
        ui_->preview->setPlainText(qt(*read.text));
        return;
    }
    // Said where the text stops, and at once in the status line.
    const QLocale locale;
    // The values fill the places in order: name, full size, shown size. kPreviewBytes is 256 *
    // 1024 = 262144 bytes, which an English locale writes as 256.0 KiB; a file of 1048576 bytes
    // appears as 1.0 MiB.
    const std::string cut = substituteObjects(localized("browser_preview_cut"),
                                              {name, locale.formattedDataSize(read.fileSize, 1).toStdString(),
                                               locale.formattedDataSize(kPreviewBytes, 1).toStdString()});
    ui_->preview->setPlainText(qt(*read.text + "\n\n[" + cut + "]"));
    showStatus(cut);
}

void FileListView::cancel() {
    // This method is public, so it checks for itself what the disabled button otherwise prevents.
    if (SelectFileName.empty() || !selectedIdentity_) return;
    // A copy, because reloadListing() clears SelectFileName before the name is needed for the
    // status line.
    const std::string name = SelectFileName;
    platform::Alert question{substituteObject(localized("browser_delete_question"), folder_ + "/" + name),
                             localized("browser_delete_informative"),
                             {localized("browser_delete_confirm"), localized("CancelBT")}};
    question.defaultButton = 1;  // Return keeps the file
    if (platform::services().alerts->runModal(question) != platform::kAlertFirstButton) return;

    const bool deleted = _FileSystem->DeleteFile(folder_, name, selectedIdentity_);
    const std::string error = _FileSystem->lastError();
    // The listing writes its own status line, so the outcome of the deletion is shown after it. It
    // also runs after a failure, since the folder may have changed in the meantime.
    reloadListing();
    if (deleted) {
        showStatus(substituteObject(localized("browser_deleted"), name));
    } else {
        showStatus(withReason(localized("browser_not_deleted"), name, error));
    }
}

void FileListView::chooseFolder() {
    const platform::PanelAnswer answer = panels_->runFolderPanel();
    if (answer.result != platform::kPanelOK) return;
    // Stored before the listing is tried, so it holds even if the folder cannot be listed; the
    // remembered setting, in contrast, is written only after a listing that worked.
    state::filepath = answer.path;
    showFolder(answer.path);
}

}  // namespace kestrel::tools
