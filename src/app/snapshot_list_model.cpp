/*
 * Presents the context's snapshots as a read-only table and passes the context's change signals on
 * to Qt's views. The model keeps no copy: row counts and cells are read from the context on each
 * call, so the context must outlive the model's use of it. The about-to signals open a row change
 * and the matching later signals close it, with the list itself changing in between.
 */
#include "app/snapshot_list_model.h"

#include <QDateTime>

#include "app/snapshot_context.h"
#include "platform/text_format.h"

namespace kestrel::app {

namespace {

// Qt counts rows in int, the context in std::size_t.
int modelRow(std::size_t row) { return static_cast<int>(row); }

}  // namespace

QString localTakenTime(std::chrono::sys_seconds taken) {
    return QDateTime::fromSecsSinceEpoch(taken.time_since_epoch().count())
        .toLocalTime()
        .toString("yyyy-MM-dd HH:mm:ss");
}

SnapshotListModel::SnapshotListModel(SnapshotContext& context, QObject* parent)
    : QAbstractTableModel(parent), context_(context) {
    connect(&context_, &SnapshotContext::snapshotsAboutToBeInserted, this, [this](std::size_t first, std::size_t count) {
        // Qt wants the last row itself, not one past it: 3 snapshots from row 2 are rows 2 to 4.
        // The count must therefore be at least 1.
        beginInsertRows({}, modelRow(first), modelRow(first + count - 1));
    });
    // Closes the change that beginInsertRows opened. The views expect the new row count by now, so
    // the context has to have changed its list before this signal.
    connect(&context_, &SnapshotContext::snapshotsInserted, this, [this] { endInsertRows(); });
    connect(&context_, &SnapshotContext::snapshotsAboutToBeRemoved, this, [this](std::size_t first, std::size_t count) {
        beginRemoveRows({}, modelRow(first), modelRow(first + count - 1));
    });
    connect(&context_, &SnapshotContext::snapshotsRemoved, this, [this] { endRemoveRows(); });
    connect(&context_, &SnapshotContext::snapshotRenamed, this, [this](std::size_t row) {
        // A rename touches one cell, so only that cell is announced and the selection and scroll
        // position stay as they are.
        const QModelIndex changed = index(modelRow(row), NameColumn);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    });
}

int SnapshotListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : modelRow(context_.snapshots().size());
}

int SnapshotListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SnapshotListModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the list as it is now, before it is used to index the vector.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const protocol::SettingsSnapshot& snapshot = context_.snapshots()[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case NameColumn: return QString::fromStdString(snapshot.name);
        case TakenColumn: return localTakenTime(snapshot.taken);
        case ServoColumn: return QString::number(snapshot.servoId);
        default: return {};
    }
}

QVariant SnapshotListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and the other roles keep Qt's defaults, such as row numbers starting at 1.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    static constexpr const char* kHeaders[ColumnCount] = {"snapshot_column_name", "snapshot_column_taken",
                                                          "snapshot_column_servo"};
    if (section < 0 || section >= ColumnCount) return {};
    return QString::fromStdString(platform::localized(kHeaders[section]));
}

}  // namespace kestrel::app
