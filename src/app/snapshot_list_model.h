#pragma once
// The snapshot list as the Snapshots window's table shows it: name, time taken (local
// time) and servo ID, read from the saved-data context as it is. Each change of the
// context's list reaches the views as one insertion, removal or changed row, so that
// adding thousands of snapshots costs the views one step, not one per snapshot.

#include <QAbstractTableModel>
#include <QString>

#include <chrono>

namespace kestrel::app {

class SnapshotContext;

// A snapshot's time taken as the list shows it: "2026-12-18 18:40:05", local time.
QString localTakenTime(std::chrono::sys_seconds taken);

class SnapshotListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, TakenColumn, ServoColumn, ColumnCount };

    explicit SnapshotListModel(SnapshotContext& context, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    SnapshotContext& context_;
};

}  // namespace kestrel::app
