/*
 * Holds the list of setting snapshots and lets its changes be undone. A public change checks its
 * input where it has to, then pushes a command onto the undo stack, whose first redo carries it
 * out through insertAt(), removeAt() or setNameAt(); these edit the list and send the signals for
 * the views. Commands remember row numbers, so a change made past the stack would make a later
 * undo hit the wrong rows. Separately, windows register callbacks that commit their pending edits,
 * which a save or quit runs first.
 */
#include "app/snapshot_context.h"

#include <QUndoCommand>

#include <algorithm>

#include "app/snapshot_names.h"
#include "platform/text_format.h"

namespace kestrel::app {

using protocol::SettingsSnapshot;

namespace {

QString commandText(const std::string& text) { return QString::fromStdString(text); }

// A change the undo manager keeps. Its first redo is the change being made; every
// later redo, and every undo, is the user's Redo or Undo, which the context tells of.
class SnapshotChange : public QUndoCommand {
public:
    SnapshotChange(SnapshotContext& context, const std::string& text)
        : QUndoCommand(commandText(text)), context_(context) {}
    void redo() final {
        apply();
        if (done_) context_.tellRedone(text());
        done_ = true;
    }
    void undo() final {
        revert();
        context_.tellUndone(text());
    }

protected:
    virtual void apply() = 0;
    virtual void revert() = 0;
    SnapshotContext& context_;

private:
    bool done_ = false;
};

// Adds snapshots at the end of the list; undo takes them off again.
class AppendSnapshots : public SnapshotChange {
public:
    AppendSnapshots(SnapshotContext& context, std::vector<SettingsSnapshot> snapshots, const std::string& text)
        : SnapshotChange(context, text), snapshots_(std::move(snapshots)) {}

private:
    void apply() override {
        // Set on each redo; the stack has brought the list back to the same length by then, so
        // undo removes exactly these rows.
        first_ = context_.snapshots().size();
        // Passes a copy: insertAt() moves the elements out of its argument, and a later redo needs
        // them again.
        context_.insertAt(first_, snapshots_);
    }
    void revert() override { context_.removeAt(first_, snapshots_.size()); }

    std::vector<SettingsSnapshot> snapshots_;
    std::size_t first_ = 0;
};

// Takes rows out of the list, each run of neighbouring rows as one change of it.
class RemoveSnapshots : public SnapshotChange {
public:
    // `rows` ascending, without repeats.
    RemoveSnapshots(SnapshotContext& context, const std::vector<std::size_t>& rows)
        : SnapshotChange(context, platform::localized("snapshot_delete")) {
        for (std::size_t row : rows) {
            // Rows 1, 2 and 5 give a run of two from 1 and a run of one from 5: row 2 equals 1 + 1
            // and joins the first run, while 5 is not 1 + 2 and starts its own.
            if (!runs_.empty() && runs_.back().first + runs_.back().count == row) {
                ++runs_.back().count;
            } else {
                runs_.push_back({row, 1, {}});
            }
        }
    }

private:
    struct Run {
        std::size_t first;
        std::size_t count;
        std::vector<SettingsSnapshot> removed;  // while the change is done
    };
    void apply() override {
        // From the last run up, so that the runs still to go keep their places.
        for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
            run->removed = context_.removeAt(run->first, run->count);
        }
    }
    void revert() override {
        // Goes upward, the reverse of apply(): once rows 1 and 2 are back, index 5 is again the
        // old place of row 5.
        for (const Run& run : runs_) context_.insertAt(run.first, run.removed);
    }

    std::vector<Run> runs_;  // ascending
};

class RenameSnapshot : public SnapshotChange {
public:
    // Reads the old name at once, so `row` must be in range; rename() has checked that.
    RenameSnapshot(SnapshotContext& context, std::size_t row, std::string name)
        : SnapshotChange(context, platform::localized("snapshot_rename")),
          row_(row),
          before_(context.snapshots()[row].name),
          after_(std::move(name)) {}

private:
    void apply() override { context_.setNameAt(row_, after_); }
    void revert() override { context_.setNameAt(row_, before_); }

    std::size_t row_;
    std::string before_, after_;
};

// The whole list replaced at once: a merge with another copy's save.
class ReplaceSnapshots : public SnapshotChange {
public:
    ReplaceSnapshots(SnapshotContext& context, std::vector<SettingsSnapshot> after)
        : SnapshotChange(context, platform::localized("snapshot_merge")),
          before_(context.snapshots()),
          after_(std::move(after)) {}

private:
    void apply() override { replaceBy(after_); }
    void revert() override { replaceBy(before_); }
    void replaceBy(const std::vector<SettingsSnapshot>& snapshots) {
        // Views see two changes: all old rows go, then the new ones come. Where either list is
        // empty, its half sends no signals.
        context_.removeAt(0, context_.snapshots().size());
        context_.insertAt(0, snapshots);
    }

    std::vector<SettingsSnapshot> before_, after_;
};

bool allSound(const std::vector<SettingsSnapshot>& snapshots) {
    // True for an empty list too, which is why import() tests for that itself.
    return std::all_of(snapshots.begin(), snapshots.end(),
                       [](const SettingsSnapshot& s) { return !protocol::snapshotProblem(s); });
}

}  // namespace

// The stored snapshots go in without a command, so Undo cannot take them out.
SnapshotContext::SnapshotContext(std::vector<SettingsSnapshot> saved, QObject* parent)
    : QObject(parent), snapshots_(std::move(saved)) {}

void SnapshotContext::setPendingEditCommitter(QObject* window, std::function<bool()> commit,
                                              std::function<void()> reveal) {
    committers_.push_back({window, std::move(commit), std::move(reveal)});
}

bool SnapshotContext::commitEditing() {
    // Entries of destroyed windows go first, as their callbacks may still refer to the window.
    std::erase_if(committers_, [](const PendingEditor& editor) { return editor.window.isNull(); });
    bool committed = true;
    for (PendingEditor& editor : committers_) {
        // Every editor is asked even after one has failed, and each result is kept for
        // revealUncommittedEdits(), which therefore has to come after this call.
        editor.failed = !editor.commit();
        committed = committed && !editor.failed;
    }
    return committed;
}

std::optional<std::string> SnapshotContext::renameProblem(std::size_t row, const std::string& name) const {
    if (auto problem = protocol::nameProblem(name)) return problem->shown;
    for (std::size_t other = 0; other < snapshots_.size(); ++other) {
        // The row itself is left out, so that confirming a name unchanged is no clash.
        if (other != row && snapshots_[other].name == name) return platform::localized("snapshot_name_in_use");
    }
    return std::nullopt;
}

void SnapshotContext::revealUncommittedEdits() {
    // A copy: revealing shows an alert, whose event loop may open or close windows.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> reveals;
    for (const PendingEditor& editor : committers_) {
        if (editor.failed && editor.reveal) reveals.emplace_back(editor.window, editor.reveal);
    }
    for (const auto& [window, reveal] : reveals) {
        // Tested just before each call, because an earlier alert may have let this window be
        // closed.
        if (!window.isNull()) reveal();
    }
}

bool SnapshotContext::take(SettingsSnapshot snapshot) {
    if (protocol::snapshotProblem(snapshot)) return false;
    std::vector<SettingsSnapshot> taken{std::move(snapshot)};
    // Names are settled before the command takes the snapshots, so a redo brings them back under
    // the same names.
    SnapshotNames(snapshots_).nameJoining(taken);
    undo_.push(new AppendSnapshots(*this, std::move(taken), platform::localized("snapshot_take")));
    return true;
}

bool SnapshotContext::rename(std::size_t row, const std::string& name) {
    // The range test stands first, since the next line and the command index the list with `row`.
    if (row >= snapshots_.size() || renameProblem(row, name)) return false;
    // Counts as success but leaves no undo step, as nothing would change.
    if (snapshots_[row].name == name) return true;
    undo_.push(new RenameSnapshot(*this, row, name));
    return true;
}

bool SnapshotContext::remove(std::vector<std::size_t> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // In ascending order the last row is the largest, so testing it covers all: {5, 2, 1, 2} is
    // {1, 2, 5} by now.
    if (rows.empty() || rows.back() >= snapshots_.size()) return false;
    undo_.push(new RemoveSnapshots(*this, rows));
    return true;
}

std::optional<std::size_t> SnapshotContext::import(std::vector<SettingsSnapshot> snapshots) {
    if (snapshots.empty() || !allSound(snapshots)) return std::nullopt;
    const std::size_t renamed = SnapshotNames(snapshots_).nameJoining(snapshots);
    undo_.push(new AppendSnapshots(*this, std::move(snapshots), platform::localized("snapshot_import")));
    return renamed;
}

void SnapshotContext::adoptMerge(std::vector<SettingsSnapshot> merged, const std::string& description) {
    undo_.push(new ReplaceSnapshots(*this, std::move(merged)));
    // `this->` is needed because the parameter `merged` hides the signal of that name.
    emit this->merged(description);
}

void SnapshotContext::insertAt(std::size_t first, std::vector<SettingsSnapshot> snapshots) {
    if (snapshots.empty()) return;
    emit snapshotsAboutToBeInserted(first, snapshots.size());
    snapshots_.insert(snapshots_.begin() + static_cast<std::ptrdiff_t>(first),
                      std::make_move_iterator(snapshots.begin()), std::make_move_iterator(snapshots.end()));
    // Moving the elements out leaves the vector's own size as it was, so the count is still right.
    emit snapshotsInserted(first, snapshots.size());
}

std::vector<SettingsSnapshot> SnapshotContext::removeAt(std::size_t first, std::size_t count) {
    if (count == 0) return {};
    emit snapshotsAboutToBeRemoved(first, count);
    const auto from = snapshots_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto to = from + static_cast<std::ptrdiff_t>(count);
    // Moved out before the erase, so that a command can keep the snapshots and put them back on
    // undo.
    std::vector<SettingsSnapshot> removed(std::make_move_iterator(from), std::make_move_iterator(to));
    snapshots_.erase(from, to);
    emit snapshotsRemoved(first, count);
    return removed;
}

void SnapshotContext::setNameAt(std::size_t row, const std::string& name) {
    // Does no range check: the row comes from a command made for a valid one.
    snapshots_[row].name = name;
    emit snapshotRenamed(row);
}

}  // namespace kestrel::app
