#include "monitor/packet_log_model.h"

#include <QFont>

#include <algorithm>

#include "monitor/qt_text.h"
#include "platform/text_format.h"

namespace kestrel::monitor {
namespace {

bool containsIgnoringCase(const std::string& text, const std::string& needle) {
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

bool PacketFilter::matches(const PacketLogEntry& entry) const {
    if (direction && entry.direction != *direction) return false;
    if (kind && entry.kind != *kind) return false;
    if (search.empty()) return true;
    return containsIgnoringCase(entry.words(), search) || containsIgnoringCase(entry.hex(), search);
}

PacketLogModel::PacketLogModel(const PacketLog& log, QObject* parent)
    : QAbstractTableModel(parent),
      log_(log),
      // Looked up once: the header is asked for its titles on every repaint.
      titles_{qt(platform::localized("packet_log_column_time")), qt(platform::localized("packet_log_column_direction")),
              qt(platform::localized("packet_log_column_kind")), qt(platform::localized("packet_log_column_bytes")),
              qt(platform::localized("packet_log_column_meaning"))} {}

int PacketLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size()) + placeholderRows_;
}

int PacketLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const PacketLogEntry& PacketLogModel::entryAt(int row) const {
    // A row whose entry the ring dropped since the last refresh shows empty until the
    // refresh takes it away.
    static const PacketLogEntry kGone{};
    const std::uint64_t n = rows_[static_cast<std::size_t>(row)];
    if (n < firstSequence() || n - firstSequence() >= log_.entries().size()) return kGone;
    return log_.entries()[static_cast<std::size_t>(n - firstSequence())];
}

QVariant PacketLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    if (role == Qt::FontRole && index.column() == Bytes) return QFont("monospace");
    if (role != Qt::DisplayRole) return {};
    const PacketLogEntry& entry = entryAt(index.row());
    switch (index.column()) {
        case Time: return QString::number(entry.ms);
        case Dir: return QString::fromLatin1(directionName(entry.direction));
        case Kind: return QString::fromLatin1(kindName(entry.kind));
        case Bytes: return QString::fromStdString(entry.hex());
        case Words: return QString::fromStdString(entry.words());
        default: return {};
    }
}

QVariant PacketLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section >= 0 && section < ColumnCount ? titles_[static_cast<std::size_t>(section)] : QVariant();
}

void PacketLogModel::setFilter(PacketFilter filter) {
    filter_ = std::move(filter);
    rebuild();
}

void PacketLogModel::setPaused(bool paused) {
    paused_ = paused;
    if (!paused_) refresh();
}

void PacketLogModel::rebuild() {
    beginResetModel();
    rows_.clear();
    seen_ = firstSequence();
    endResetModel();
    refresh();
}

void PacketLogModel::clear() {
    beginResetModel();
    rows_.clear();
    seen_ = 0;
    endResetModel();
}

void PacketLogModel::reserveFullLog() {
    const std::size_t capacity = log_.entries().capacity();
    if (!rows_.empty() || capacity == 0) return;
    rows_.resize(capacity);  // made, so the pages are really there ...
    rows_.clear();           // ... and gone again; clear() keeps the storage
    // A table view keeps one header section per row in a list that grows as rows come
    // in: a log filling up over minutes grew the program all that time. Rows for a full
    // log are announced and taken away again before anything is shown; the views keep
    // the room they made for them.
    placeholderRows_ = static_cast<int>(capacity);
    beginInsertRows({}, 0, placeholderRows_ - 1);
    endInsertRows();
    beginRemoveRows({}, 0, placeholderRows_ - 1);
    placeholderRows_ = 0;
    endRemoveRows();
}

std::vector<std::uint64_t> PacketLogModel::takeFreshRows() {
    const auto& entries = log_.entries();
    const std::uint64_t first = firstSequence();
    seen_ = std::max(seen_, first);
    const std::uint64_t end = first + entries.size();
    std::vector<std::uint64_t> fresh;
    for (std::uint64_t n = seen_; n < end; ++n) {
        if (filter_.matches(entries[static_cast<std::size_t>(n - first)])) fresh.push_back(n);
    }
    seen_ = end;
    return fresh;
}

void PacketLogModel::refresh() {
    // Rows whose entries the ring has dropped go; the rows logged since come in.
    const auto kept = std::lower_bound(rows_.begin(), rows_.end(), firstSequence());
    const auto gone = static_cast<std::size_t>(kept - rows_.begin());
    const std::vector<std::uint64_t> fresh = paused_ ? std::vector<std::uint64_t>{} : takeFreshRows();
    // A full log drops an entry for each one it takes in. As many gone rows as there
    // are fresh ones are taken over by them in one layout change, which keeps the
    // number of rows: a view keeps state for every row (a table, a header section), and
    // rows taken away at the front while more came in at the end moved that state
    // along in memory and grew it, for as long as the log ran full.
    const std::size_t shifted = std::min(gone, fresh.size());
    if (gone > shifted) {
        beginRemoveRows({}, 0, static_cast<int>(gone - shifted) - 1);
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(gone - shifted));
        endRemoveRows();
    }
    if (shifted > 0) shiftRows(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(shifted));
    if (fresh.size() > shifted) {
        beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + fresh.size() - shifted) - 1);
        rows_.insert(rows_.end(), fresh.begin() + static_cast<std::ptrdiff_t>(shifted), fresh.end());
        endInsertRows();
    }
}

void PacketLogModel::shiftRows(std::vector<std::uint64_t>::const_iterator from,
                               std::vector<std::uint64_t>::const_iterator to) {
    const int count = static_cast<int>(to - from);
    emit layoutAboutToBeChanged();
    // A selected row (or the current one) stays with its entry, or goes with it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(index.row() >= count ? createIndex(index.row() - count, index.column()) : QModelIndex());
    }
    rows_.erase(rows_.begin(), rows_.begin() + count);
    rows_.insert(rows_.end(), from, to);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

}  // namespace kestrel::monitor
