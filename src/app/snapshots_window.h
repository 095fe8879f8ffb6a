#pragma once
// The Snapshots window: the saved setting snapshots (name, time taken, servo ID),
// and taking, renaming, deleting, loading into the setting fields, exporting and
// importing them. Every change goes through the saved-data context, so it can be
// undone and is written by File > Save.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class SnapshotsWindow;
}

namespace kestrel::app {

class SavedData;
class SnapshotContext;

class SnapshotsWindow : public QWidget {
    Q_OBJECT
public:
    // The open and save panels: the path chosen, or an empty text when cancelled.
    using ChooseFileToOpen = std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
    using ChooseFileToSave =
        std::function<QString(QWidget* parent, const QString& title, const QString& suggested, const QString& filter)>;

    SnapshotsWindow(SnapshotContext& context, QWidget* parent = nullptr);
    ~SnapshotsWindow() override;

    // Shows the window over `parent`, one at a time; none when the store cannot be
    // set up (its error has then been presented).
    static SnapshotsWindow* open(SavedData& savedData, QWidget* parent);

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

    ChooseFileToOpen chooseFileToOpen;
    ChooseFileToSave chooseFileToSave;

private:
    void refill();
    void selectionChanged();
    void setStatus(const std::string& text);
    void showNotice(const std::string& message, const std::string& informative);

    std::unique_ptr<Ui::SnapshotsWindow> ui_;
    SnapshotContext& context_;
};

}  // namespace kestrel::app
