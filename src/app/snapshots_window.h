#pragma once
// The Snapshots window: the saved setting snapshots (name, time taken, servo ID),
// and taking, renaming, deleting, loading into the setting fields, exporting and
// importing them. Every change goes through the saved-data context, so it can be
// undone and is written by File > Save (or the window's own Save). The title is
// marked "*" while the store has unsaved changes; the status line tells of the last
// change, Undo and Redo included.

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_panels.h"

class QLabel;

namespace Ui {
class SnapshotsWindow;
}

namespace kestrel::app {

class SavedData;
class SnapshotContext;
class SnapshotListModel;

class SnapshotsWindow : public QWidget {
    Q_OBJECT
public:
    // `context` is `savedData`'s; `panels` are the open and save panels of Export and Import.
    SnapshotsWindow(SavedData& savedData, SnapshotContext& context, std::shared_ptr<platform::FilePanels> panels,
                    QWidget* parent = nullptr);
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
    // A quit stopped at a name that cannot be applied: brings the window to the front
    // with the name field marked and says why Kestrel did not quit.
    void revealUncommittedName();

    // Rows selected, ascending. Selecting is one change of the selection, however
    // many rows it takes.
    std::vector<std::size_t> selectedRows() const;
    void selectRows(const std::vector<std::size_t>& rows);
    std::string statusText() const;

private:
    void placeEmptyHint();
    void listChanged();
    void selectionChanged();
    void updateSaveButton();
    // Renames the selected snapshot to the typed name; the reason when it cannot.
    std::optional<std::string> applyTypedName();
    void setStatus(const std::string& text);
    void bringToFront();
    void markNameField(bool marked);
    void showNotice(const std::string& message, const std::string& informative);

    std::optional<std::string> exportPath();
    // Imports the snapshot file at `path`; why nothing was imported, when it was not.
    std::optional<std::string> importFile(const std::string& path);

    std::unique_ptr<Ui::SnapshotsWindow> ui_;
    SavedData& savedData_;
    SnapshotContext& context_;
    SnapshotListModel* list_;
    QLabel* emptyHint_ = nullptr;
    std::shared_ptr<platform::FilePanels> panels_;
};

}  // namespace kestrel::app
