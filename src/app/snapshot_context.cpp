#include "app/snapshot_context.h"

#include <QUndoCommand>

#include <algorithm>

#include "platform/text_format.h"

namespace kestrel::app {

using protocol::SettingsSnapshot;

namespace {

QString commandText(const std::string& text) { return QString::fromStdString(text); }

// Adds snapshots at the end of the list; undo takes them off again.
class AppendSnapshots : public QUndoCommand {
public:
    AppendSnapshots(SnapshotContext& context, std::vector<SettingsSnapshot> snapshots, const std::string& text)
        : QUndoCommand(commandText(text)), context_(context), snapshots_(std::move(snapshots)) {}
    void redo() override {
        first_ = context_.snapshots().size();
        for (std::size_t i = 0; i < snapshots_.size(); ++i) context_.insertAt(first_ + i, snapshots_[i]);
    }
    void undo() override {
        for (std::size_t i = snapshots_.size(); i > 0; --i) context_.removeAt(first_ + i - 1);
    }

private:
    SnapshotContext& context_;
    std::vector<SettingsSnapshot> snapshots_;
    std::size_t first_ = 0;
};

class RemoveSnapshots : public QUndoCommand {
public:
    RemoveSnapshots(SnapshotContext& context, std::vector<std::size_t> rows)
        : QUndoCommand(commandText(platform::localized("snapshot_delete"))), context_(context), rows_(std::move(rows)) {}
    void redo() override {
        removed_.clear();
        // From the last row down, so that the rows still to go keep their places.
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) removed_.push_back(context_.removeAt(*it));
    }
    void undo() override {
        for (std::size_t i = 0; i < rows_.size(); ++i) context_.insertAt(rows_[i], removed_[rows_.size() - 1 - i]);
    }

private:
    SnapshotContext& context_;
    std::vector<std::size_t> rows_;   // ascending
    std::vector<SettingsSnapshot> removed_;
};

class RenameSnapshot : public QUndoCommand {
public:
    RenameSnapshot(SnapshotContext& context, std::size_t row, std::string name)
        : QUndoCommand(commandText(platform::localized("snapshot_rename"))),
          context_(context),
          row_(row),
          before_(context.snapshots()[row].name),
          after_(std::move(name)) {}
    void redo() override { context_.setNameAt(row_, after_); }
    void undo() override { context_.setNameAt(row_, before_); }

private:
    SnapshotContext& context_;
    std::size_t row_;
    std::string before_, after_;
};

bool allSound(const std::vector<SettingsSnapshot>& snapshots) {
    return std::all_of(snapshots.begin(), snapshots.end(),
                       [](const SettingsSnapshot& s) { return !protocol::snapshotProblem(s); });
}

}  // namespace

SnapshotContext::SnapshotContext(std::vector<SettingsSnapshot> saved, QObject* parent)
    : QObject(parent), snapshots_(std::move(saved)) {}

void SnapshotContext::setPendingEditCommitter(QObject* window, std::function<bool()> commit) {
    committers_.emplace_back(window, std::move(commit));
}

bool SnapshotContext::commitEditing() {
    std::erase_if(committers_, [](const auto& entry) { return entry.first.isNull(); });
    bool committed = true;
    for (const auto& [window, commit] : committers_) committed = commit() && committed;
    return committed;
}

bool SnapshotContext::take(SettingsSnapshot snapshot) {
    if (protocol::snapshotProblem(snapshot)) return false;
    undo_.push(new AppendSnapshots(*this, {std::move(snapshot)}, platform::localized("snapshot_take")));
    return true;
}

bool SnapshotContext::rename(std::size_t row, const std::string& name) {
    if (row >= snapshots_.size() || protocol::nameProblem(name)) return false;
    if (snapshots_[row].name == name) return true;
    undo_.push(new RenameSnapshot(*this, row, name));
    return true;
}

bool SnapshotContext::remove(std::vector<std::size_t> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty() || rows.back() >= snapshots_.size()) return false;
    undo_.push(new RemoveSnapshots(*this, std::move(rows)));
    return true;
}

bool SnapshotContext::import(std::vector<SettingsSnapshot> snapshots) {
    if (snapshots.empty() || !allSound(snapshots)) return false;
    undo_.push(new AppendSnapshots(*this, std::move(snapshots), platform::localized("snapshot_import")));
    return true;
}

void SnapshotContext::insertAt(std::size_t row, SettingsSnapshot snapshot) {
    snapshots_.insert(snapshots_.begin() + static_cast<std::ptrdiff_t>(row), std::move(snapshot));
    emit snapshotsChanged();
}

SettingsSnapshot SnapshotContext::removeAt(std::size_t row) {
    SettingsSnapshot removed = std::move(snapshots_[row]);
    snapshots_.erase(snapshots_.begin() + static_cast<std::ptrdiff_t>(row));
    emit snapshotsChanged();
    return removed;
}

void SnapshotContext::setNameAt(std::size_t row, const std::string& name) {
    snapshots_[row].name = name;
    emit snapshotsChanged();
}

}  // namespace kestrel::app
