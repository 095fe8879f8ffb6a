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
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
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
    if (!index.isValid() || index.row() >= rowCount()) return {};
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

void PacketLogModel::refresh() {
    const auto& entries = log_.entries();
    const std::uint64_t first = firstSequence();
    // Rows whose entries the ring has dropped go first.
    const auto kept = std::lower_bound(rows_.begin(), rows_.end(), first);
    if (kept != rows_.begin()) {
        beginRemoveRows({}, 0, static_cast<int>(kept - rows_.begin()) - 1);
        rows_.erase(rows_.begin(), kept);
        endRemoveRows();
    }
    if (paused_) return;
    seen_ = std::max(seen_, first);
    const std::uint64_t end = first + entries.size();
    std::vector<std::uint64_t> fresh;
    for (std::uint64_t n = seen_; n < end; ++n) {
        if (filter_.matches(entries[static_cast<std::size_t>(n - first)])) fresh.push_back(n);
    }
    seen_ = end;
    if (fresh.empty()) return;
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + fresh.size()) - 1);
    rows_.insert(rows_.end(), fresh.begin(), fresh.end());
    endInsertRows();
}

}  // namespace kestrel::monitor
