#include "tools/file_list_view.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include "platform/alert.h"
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

namespace {

constexpr int kRowHeight = 30;
// The one column's identifier, which a cell is made for.
const char* const kNameColumn = "name";

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string withReason(const std::string& text, const std::string& value, const std::string& reason) {
    return substituteObject(text, value) + " " + reason;
}

}  // namespace

FileListView::FileListView(std::shared_ptr<platform::FilePanels> panels, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::FileListView>()), panels_(std::move(panels)) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    viewDidLoad();
    connect(ui_->FileTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(ui_->cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(ui_->folder, &QPushButton::clicked, this, [this] { chooseFolder(); });
}

FileListView::~FileListView() = default;

void FileListView::viewDidLoad() {
    setWindowTitle(qt(localized("browser_title")));
    ui_->folderLabel->setText(qt(localized("browser_folder")));
    ui_->folder->setText(qt(localized("browser_choose_folder")));
    ui_->cancel->setText(qt(localized("browser_delete")));
    auto* header = new QTableWidgetItem(qt(localized("browser_name_column")));
    header->setData(Qt::UserRole, QString(kNameColumn));
    ui_->FileTableView->setHorizontalHeaderItem(0, header);
    ui_->FileTableView->horizontalHeader()->setStretchLastSection(true);
    ui_->FileTableView->verticalHeader()->setVisible(false);
    ui_->FileTableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_->FileTableView->verticalHeader()->setDefaultSectionSize(kRowHeight);

    ui_->preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    _FileSystem = std::make_unique<FileSystem>();
    _FileSystem->setDelegate(this);
    reloadListing();
}

QTableWidget* FileListView::FileTableView() const { return ui_->FileTableView; }
QString FileListView::previewText() const { return ui_->preview->toPlainText(); }
QString FileListView::statusText() const { return ui_->status->text(); }
bool FileListView::canDelete() const { return ui_->cancel->isEnabled(); }

void FileListView::showStatus(const std::string& text) { ui_->status->setText(qt(text)); }

void FileListView::FileResult(const std::string& text) { logLine(text); }

void FileListView::reloadListing() {
    listFolder();
    reloadTable();
}

void FileListView::listFolder() {
    const std::string folder = state::filepath.value_or("");
    ui_->folderPath->setText(qt(folder));
    if (folder.empty()) {
        hFiles.clear();
        logLine(describeList(hFiles));
        showStatus(localized("browser_no_folder"));
        return;
    }
    HeaderListing listing = listHeaderFiles(folder);
    hFiles = std::move(listing.names);
    logLine(describeList(hFiles));
    if (!listing.error.empty()) {
        showStatus(withReason(localized("browser_listing_failed"), folder, listing.error));
    } else {
        showStatus(substituteObject(localized("browser_file_count"), std::to_string(hFiles.size())));
    }
}

void FileListView::reloadTable() {
    auto* table = ui_->FileTableView;
    const QSignalBlocker quiet(table->selectionModel());
    table->clearSelection();
    table->setRowCount(numberOfRowsInTableView());
    const std::string identifier = table->horizontalHeaderItem(0)->data(Qt::UserRole).toString().toStdString();
    for (int row = 0; row < table->rowCount(); ++row) {
        logLine(identifier);
        table->setItem(row, 0, new QTableWidgetItem(qt(hFiles[static_cast<std::size_t>(row)])));
    }
    clearSelectionState();
}

void FileListView::clearSelectionState() {
    SelectFileName.clear();
    ui_->preview->clear();
    ui_->cancel->setEnabled(false);
}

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
    const auto text = _FileSystem->ReadFile(state::filepath.value_or(""), name);
    if (text) {
        ui_->preview->setPlainText(qt(*text));
    } else {
        ui_->preview->clear();
        showStatus(withReason(localized("browser_read_failed"), name, _FileSystem->lastError()));
    }
    SelectFileName = name;
    ui_->cancel->setEnabled(true);
}

void FileListView::cancel() {
    if (SelectFileName.empty()) return;
    const std::string name = SelectFileName;
    const platform::Alert question{substituteObject(localized("browser_delete_question"), name),
                                   localized("browser_delete_informative"),
                                   {localized("browser_delete_confirm"), localized("CancelBT")}};
    if (platform::services().alerts->runModal(question) != platform::kAlertFirstButton) return;

    const bool deleted = _FileSystem->DeleteFile(state::filepath.value_or(""), name);
    const std::string error = _FileSystem->lastError();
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
    state::filepath = answer.path;
    reloadListing();
}

}  // namespace kestrel::tools
