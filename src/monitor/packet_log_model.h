#pragma once
// The packet log as a table: the entries that pass the filter (direction, kind and
// a search text), refreshed from the log in steps so that a busy line costs only
// the new rows, and frozen while paused.

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "monitor/packet_log.h"

namespace kestrel::monitor {

struct PacketFilter {
    std::optional<Direction> direction;
    std::optional<EntryKind> kind;
    std::string search;  // matched, ignoring case, against the bytes and the words
    bool matches(const PacketLogEntry& entry) const;
};

class PacketLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Dir, Kind, Bytes, Words, ColumnCount };

    explicit PacketLogModel(const PacketLog& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setFilter(PacketFilter filter);  // rebuilds the rows
    void setPaused(bool paused);
    // Takes in the entries logged since the last refresh (and lets go of rows whose
    // entries the ring dropped).
    void refresh();
    void clear();  // empties the rows; call it right after clearing the log

    // Takes, at once, the memory the rows of a full log need, in the model and in the
    // views attached to it: call it once the views are attached, before any row.
    void reserveFullLog();

    const PacketLogEntry& entryAt(int row) const;

private:
    // Entry number n (counted since the log was last cleared) stands at n - dropped.
    std::uint64_t firstSequence() const { return log_.entries().dropped(); }
    void rebuild();
    // The entries logged since the last look that pass the filter.
    std::vector<std::uint64_t> takeFreshRows();
    // The first rows (all of them gone from the ring) are taken over by [from, to) at
    // the end: the same number of rows, each one moved up by that many.
    void shiftRows(std::vector<std::uint64_t>::const_iterator from, std::vector<std::uint64_t>::const_iterator to);

    const PacketLog& log_;
    const std::array<QString, ColumnCount> titles_;  // the column headers, in the chosen language
    PacketFilter filter_;
    bool paused_ = false;
    // Each row's entry by its sequence number (entries ever logged before it).
    std::vector<std::uint64_t> rows_;
    std::uint64_t seen_ = 0;  // sequence number of the next entry to look at
    int placeholderRows_ = 0;  // rows announced only while reserveFullLog() runs
};

}  // namespace kestrel::monitor
