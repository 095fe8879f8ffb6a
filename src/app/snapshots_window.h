#pragma once
// The Snapshots window: the saved setting snapshots (name, time taken, servo ID),
// and taking, renaming, deleting, loading into the setting fields, exporting and
// importing them. Every change goes through the saved-data context, so it can be
// undone and is written by File > Save.

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_panels.h"

namespace Ui {
class SnapshotsWindow;
}

namespace kestrel::app {

class SavedData;
class SnapshotContext;

class SnapshotsWindow : public QWidget {
    Q_OBJECT
public:
    // `panels` are the open and save panels of Export and Import.
    SnapshotsWindow(SnapshotContext& context, std::shared_ptr<platform::FilePanels> panels, QWidget* parent = nullptr);
    ~SnapshotsWindow() override;

    // Shows the window over `parent`, one at a time; none when the store cannot be
    // set up (its error has then been presented).
    static SnapshotsWindow* open(SavedData& savedData, std::shared_ptr<platform::FilePanels> panels, QWidget* parent);

    void takeSnapshot();
    void renameSelected();
    void deleteSelected();
    void loadSelectedIntoFields();
    void exportSnapshots();
    void importSnapshots();

    // Applies a name typed but not yet applied; false when it cannot be.
    bool commitPendingEdit();

    // Rows selected, ascending.
    std::vector<std::size_t> selectedRows() const;
    void selectRows(const std::vector<std::size_t>& rows);
    std::string statusText() const;

private:
    void refill();
    void selectionChanged();
    void setStatus(const std::string& text);
    void showNotice(const std::string& message, const std::string& informative);

    std::optional<std::string> exportPath();

    std::unique_ptr<Ui::SnapshotsWindow> ui_;
    SnapshotContext& context_;
    std::shared_ptr<platform::FilePanels> panels_;
};

}  // namespace kestrel::app
