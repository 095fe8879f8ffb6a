#pragma once
// The header file browser: lists the ".h" files of its folder, shows the beginning of
// the selected file, and deletes the selected file after asking. All file work goes
// through the file utility.
//
// The folder is the browser's own: taken from the program-wide `filepath` when the
// window opens (or, while that is empty, the folder it showed last time), from
// Folder…, or from the converter when it tells the browser that a table was written;
// Refresh lists it again. Every action works on the folder shown,
// and a deletion removes only the file whose row and preview the user sees, and only
// while it is still that same, unchanged file.

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_panels.h"
#include "tools/file_identity.h"
#include "tools/file_system.h"

class QTableWidget;

namespace Ui {
class FileListView;
}

namespace kestrel::tools {

class FileListView : public QWidget, public FileSystemFunction {
    Q_OBJECT
public:
    // The preview shows at most this much of a file: what a person reads.
    static constexpr std::size_t kPreviewBytes = 256 * 1024;

    explicit FileListView(std::shared_ptr<platform::FilePanels> panels, QWidget* parent = nullptr);
    ~FileListView() override;

    // Lists the browser's folder again and shows the new listing (Refresh); false
    // when the folder could not be listed (the status line says why).
    bool reloadListing();
    // The converter wrote a table into `folder`: the browser lists that folder.
    void tableWritten(const std::string& folder);

    // The table's data source and its selection change.
    int numberOfRowsInTableView() const { return static_cast<int>(hFiles.size()); }
    void tableViewSelectionDidChange();

    // Deletes the selected file after the user confirms, then lists the folder again.
    void cancel();
    // Lets the user choose the folder to list.
    void chooseFolder();

    void FileResult(const std::string& text) override;

    FileSystem* fileSystem() const { return _FileSystem.get(); }
    QTableWidget* FileTableView() const;
    const std::vector<std::string>& headerFiles() const { return hFiles; }
    const std::string& selectedFileName() const { return SelectFileName; }
    std::string shownFolder() const;
    QString previewText() const;
    QString statusText() const;
    bool canDelete() const;

private:
    void viewDidLoad();
    // Takes `folder` as the browser's own and lists it.
    bool showFolder(const std::string& folder);
    // Reads the names of the folder's ".h" files, in the order the file system gives
    // them; a folder that cannot be listed gives none and a status line saying why.
    bool listFolder();
    void reloadTable();
    void clearSelectionState();
    void preview(const std::string& name);
    void showStatus(const std::string& text);

    std::unique_ptr<Ui::FileListView> ui_;
    std::shared_ptr<platform::FilePanels> panels_;
    std::string folder_;
    std::vector<std::string> hFiles;
    std::string SelectFileName;
    // The selected file as it was when its preview was read.
    std::optional<FileIdentity> selectedIdentity_;
    std::unique_ptr<FileSystem> _FileSystem;
};

}  // namespace kestrel::tools
