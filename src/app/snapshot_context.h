#pragma once
// The saved-data context: the snapshots as they are now, on the main thread, with
// the undo manager that records every change (take, rename, delete, import). The
// context has changes while its undo manager is away from the state last saved.
// No two snapshots that the context adds or renames share a name.

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/settings_snapshot.h"

namespace kestrel::app {

class SnapshotContext : public QObject {
    Q_OBJECT
public:
    explicit SnapshotContext(std::vector<protocol::SettingsSnapshot> saved, QObject* parent = nullptr);

    const std::vector<protocol::SettingsSnapshot>& snapshots() const { return snapshots_; }
    QUndoStack* undoManager() { return &undo_; }

    bool hasChanges() const { return !undo_.isClean(); }
    // The current snapshots are what the store file now holds.
    void markSaved() { undo_.setClean(); }

    // Pending edits are edits a window holds but has not handed to the context yet
    // (a name typed but not applied). A window registers how to commit its own, and
    // how to show the user an edit that could not be committed; committing fails when
    // one of them cannot be applied.
    void setPendingEditCommitter(QObject* window, std::function<bool()> commit, std::function<void()> reveal);
    bool commitEditing();
    // Brings each edit that the last commitEditing() could not apply before the user.
    void revealUncommittedEdits();

    // Why the snapshot in `row` cannot be renamed `name`: a name the store could not
    // hold, or one another snapshot has; none when it can.
    std::optional<std::string> renameProblem(std::size_t row, const std::string& name) const;

    // The undoable changes. Each refuses (returns false or none) what the store could
    // not hold again: a bad name, a value outside the settings' ranges, a row that is
    // not there. A snapshot taken or imported under a name in use is numbered
    // ("Arm (2)"); `import` returns how many were.
    bool take(protocol::SettingsSnapshot snapshot);
    bool rename(std::size_t row, const std::string& name);
    bool remove(std::vector<std::size_t> rows);
    std::optional<std::size_t> import(std::vector<protocol::SettingsSnapshot> snapshots);
    // Another running Kestrel saved the store since this one read it, and a save
    // merged its snapshots in: the list becomes `merged`, as one change that Undo
    // can take back. `description` says what the merge did.
    void adoptMerge(std::vector<protocol::SettingsSnapshot> merged, const std::string& description);

    // Used by the undo commands: `count` rows from `first`, as one change of the list.
    void insertAt(std::size_t first, std::vector<protocol::SettingsSnapshot> snapshots);
    std::vector<protocol::SettingsSnapshot> removeAt(std::size_t first, std::size_t count);
    void setNameAt(std::size_t row, const std::string& name);
    // An undo command tells of the user's Undo or Redo of it (not of its first doing).
    void tellUndone(const QString& change) { emit changeUndone(change); }
    void tellRedone(const QString& change) { emit changeRedone(change); }

signals:
    // Around each change of the list, for a list model to tell its views.
    void snapshotsAboutToBeInserted(std::size_t first, std::size_t count);
    void snapshotsInserted(std::size_t first, std::size_t count);
    void snapshotsAboutToBeRemoved(std::size_t first, std::size_t count);
    void snapshotsRemoved(std::size_t first, std::size_t count);
    void snapshotRenamed(std::size_t row);
    // Edit > Undo or Redo has just undone or redone the change of this name.
    void changeUndone(const QString& change);
    void changeRedone(const QString& change);
    // A save merged another running Kestrel's snapshots in.
    void merged(const std::string& description);

private:
    std::vector<protocol::SettingsSnapshot> snapshots_;
    QUndoStack undo_;
    struct PendingEditor {
        QPointer<QObject> window;
        std::function<bool()> commit;
        std::function<void()> reveal;
        bool failed = false;
    };
    std::vector<PendingEditor> committers_;
};

}  // namespace kestrel::app
