#pragma once
// The saved-data context: the snapshots as they are now, on the main thread, with
// the undo manager that records every change (take, rename, delete, import). The
// context has changes while its undo manager is away from the state last saved.

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <functional>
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
    // (a name typed but not applied). A window registers how to commit its own;
    // committing fails when one of them cannot be applied.
    void setPendingEditCommitter(QObject* window, std::function<bool()> commit);
    bool commitEditing();

    // The undoable changes. Each refuses (returns false) what the store could not
    // hold again: a bad name, a value outside the settings' ranges, a row that is not there.
    bool take(protocol::SettingsSnapshot snapshot);
    bool rename(std::size_t row, const std::string& name);
    bool remove(std::vector<std::size_t> rows);
    bool import(std::vector<protocol::SettingsSnapshot> snapshots);

    // Used by the undo commands.
    void insertAt(std::size_t row, protocol::SettingsSnapshot snapshot);
    protocol::SettingsSnapshot removeAt(std::size_t row);
    void setNameAt(std::size_t row, const std::string& name);

signals:
    void snapshotsChanged();

private:
    std::vector<protocol::SettingsSnapshot> snapshots_;
    QUndoStack undo_;
    std::vector<std::pair<QPointer<QObject>, std::function<bool()>>> committers_;
};

}  // namespace kestrel::app
