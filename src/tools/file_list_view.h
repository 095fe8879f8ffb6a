#pragma once
// The header file browser: lists the ".h" files of the folder named by the
// program-wide `filepath`, shows the selected file's text, and deletes the selected
// file after asking. All file work goes through the file utility.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/file_panels.h"
#include "tools/file_system.h"

class QTableWidget;

namespace Ui {
class FileListView;
}

namespace kestrel::tools {

class FileListView : public QWidget, public FileSystemFunction {
    Q_OBJECT
public:
    explicit FileListView(std::shared_ptr<platform::FilePanels> panels, QWidget* parent = nullptr);
    ~FileListView() override;

    // Lists the folder again and shows the new listing.
    void reloadListing();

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
    QString previewText() const;
    QString statusText() const;
    bool canDelete() const;

private:
    void viewDidLoad();
    // Reads the names of the folder's ".h" files, in the order the file system gives
    // them; a folder that cannot be listed gives none and a status line saying why.
    void listFolder();
    void reloadTable();
    void clearSelectionState();
    void showStatus(const std::string& text);

    std::unique_ptr<Ui::FileListView> ui_;
    std::shared_ptr<platform::FilePanels> panels_;
    std::vector<std::string> hFiles;
    std::string SelectFileName;
    std::unique_ptr<FileSystem> _FileSystem;
};

}  // namespace kestrel::tools
