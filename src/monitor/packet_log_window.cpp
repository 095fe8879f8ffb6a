#include "monitor/packet_log_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "app/atomic_file.h"
#include "monitor/cached_text_delegate.h"
#include "monitor/packet_log_model.h"
#include "monitor/qt_text.h"
#include "monitor/text_line.h"
#include "platform/qt/qt_close_keys.h"
#include "platform/qt/qt_combo_popup.h"
#include "platform/qt/qt_shared_wake.h"
#include "platform/text_format.h"

namespace kestrel::monitor {

using platform::localized;
using platform::substituteObjects;

namespace {

// The table follows new entries four times a second, and once a second while the user
// reads further up; each refresh rides on a turn of the event loop that is awake
// anyway (the replies' own), an eighth of a second late at the most.
constexpr std::chrono::milliseconds kRefresh{250};
constexpr std::chrono::milliseconds kRefreshFurtherUp{1000};
constexpr std::chrono::milliseconds kRefreshSlack{125};

// The list's scroll bars in flat colours, as the editor's are. The desktop style draws
// a bar's track as a gradient, and Qt's raster painter splits a gradient fill taller
// than 96 rows over its thread pool: every pass of a growing log's bar woke a dozen
// pool threads and had the main thread wait for them (about 110 and 13 wake-ups a
// second at 20 polls a second). Solid fills are painted on the main thread alone.
const char* const kFlatScrollBars =
    "QScrollBar { background: #1d2026; }"
    "QScrollBar:vertical { width: 12px; }"
    "QScrollBar:horizontal { height: 12px; }"
    "QScrollBar::handle { background: #3a404a; }"
    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: #4a5260; }"
    "QScrollBar::handle:vertical { min-height: 24px; }"
    "QScrollBar::handle:horizontal { min-width: 24px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }";

}  // namespace

PacketLogWindow::PacketLogWindow(PacketLog& log, std::shared_ptr<platform::FilePanels> panels, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log), panels_(std::move(panels)) {
    setObjectName("PacketLogWindow");
    setWindowTitle(qt(localized("packet_log")));
    resize(900, 560);
    platform::closeOnEscapeAndCtrlW(*this);
    model_ = new PacketLogModel(log_, this);
    buildControls();
    model_->reserveFullLog();  // with the table attached, before the first row
    followUp_ = new platform::SharedWakeTask([this] { refresh(); }, this);
    // The window sleeps while no entry comes in; each one that does wakes it.
    log_.setAppendWatcher([this] { wake(); });
    model_->refresh();  // the rows so far; the counts line follows when shown
}

PacketLogWindow::~PacketLogWindow() { log_.setAppendWatcher(nullptr); }

void PacketLogWindow::buildControls() {
    direction_ = new QComboBox;
    direction_->setObjectName("direction");
    // In the order of applyFilter's choices.
    direction_->addItems({qt(localized("packet_log_all_directions")), qt(localized("packet_log_direction_sent")),
                          qt(localized("packet_log_direction_received")), qt(localized("packet_log_direction_events"))});
    kind_ = new QComboBox;
    kind_->setObjectName("kind");
    kind_->addItems({qt(localized("packet_log_all_kinds")), qt(localized("packet_log_kind_command")),
                     qt(localized("packet_log_kind_reply")), qt(localized("packet_log_kind_error")),
                     qt(localized("packet_log_kind_noise")), qt(localized("packet_log_kind_port"))});
    search_ = new QLineEdit;
    search_->setObjectName("search");
    search_->setPlaceholderText(qt(localized("packet_log_search")));
    // The filters have no caption beside them: their hover help says what they do, and
    // a screen reader names the search field by the words it shows while empty.
    direction_->setToolTip(qt(localized("packet_log_direction_tooltip")));
    kind_->setToolTip(qt(localized("packet_log_kind_tooltip")));
    search_->setToolTip(qt(localized("packet_log_search_tooltip")));
    search_->setAccessibleName(search_->placeholderText());
    search_->setClearButtonEnabled(true);
    pause_ = new QCheckBox(qt(localized("packet_log_pause")));
    pause_->setObjectName("pause");
    auto* clear = new QPushButton(qt(localized("packet_log_clear")));
    auto* copy = new QPushButton(qt(localized("packet_log_copy")));
    auto* saveText = new QPushButton(qt(localized("packet_log_save_text")));
    auto* saveCsv = new QPushButton(qt(localized("packet_log_save_csv")));
    clear->setObjectName("clear");
    copy->setObjectName("copy");
    saveText->setObjectName("savetext");
    saveCsv->setObjectName("savecsv");
    // Ctrl+S belongs to the program's File › Save everywhere.
    saveText->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    saveCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    copy->setShortcut(QKeySequence::Copy);
    saveText->setToolTip(qt(localized("packet_log_save_text_tooltip")));
    saveCsv->setToolTip(qt(localized("packet_log_save_csv_tooltip")));

    table_ = new QTableView;
    table_->setObjectName("packets");
    table_->setAccessibleName(qt(localized("packet_log")));
    table_->setModel(model_);
    table_->setItemDelegate(new CachedTextDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(PacketLogModel::Time, 80);
    table_->setColumnWidth(PacketLogModel::Dir, 40);
    table_->setColumnWidth(PacketLogModel::Kind, 70);
    table_->setColumnWidth(PacketLogModel::Bytes, 260);
    table_->verticalScrollBar()->setStyleSheet(kFlatScrollBars);
    table_->horizontalScrollBar()->setStyleSheet(kFlatScrollBars);
    status_ = new TextLine;
    status_->setObjectName("status");
    followTheEnd();

    auto* controls = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{direction_, kind_, search_, pause_, clear, copy, saveText, saveCsv}) {
        controls->addWidget(w);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(table_);
    layout->addWidget(status_);
    platform::widenPopupsToEntries(*this);

    connect(direction_, &QComboBox::currentIndexChanged, this, &PacketLogWindow::applyFilter);
    connect(kind_, &QComboBox::currentIndexChanged, this, &PacketLogWindow::applyFilter);
    connect(search_, &QLineEdit::textChanged, this, &PacketLogWindow::applyFilter);
    connect(pause_, &QCheckBox::toggled, this, [this](bool paused) {
        model_->setPaused(paused);
        refresh();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        log_.clear();
        model_->clear();
        refresh();
    });
    connect(copy, &QPushButton::clicked, this, &PacketLogWindow::copySelection);
    connect(saveText, &QPushButton::clicked, this, [this] { save(false); });
    connect(saveCsv, &QPushButton::clicked, this, [this] { save(true); });
}

void PacketLogWindow::applyFilter() {
    PacketFilter filter;
    static const Direction kDirections[] = {Direction::Sent, Direction::Received, Direction::Event};
    static const EntryKind kKinds[] = {EntryKind::Command, EntryKind::Reply, EntryKind::Error, EntryKind::Noise,
                                       EntryKind::Port};
    if (direction_->currentIndex() > 0) filter.direction = kDirections[direction_->currentIndex() - 1];
    if (kind_->currentIndex() > 0) filter.kind = kKinds[kind_->currentIndex() - 1];
    filter.search = search_->text().toStdString();
    model_->setFilter(std::move(filter));
}

void PacketLogWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window opens at the newest row, whatever the scroll bar said while hidden.
    followsTheEnd_ = true;
    refresh();  // the rows and the counts line as they are now, not a tick later
    table_->scrollToBottom();
}

void PacketLogWindow::followTheEnd() {
    // Scrolled to the end, the list stays there as rows come in: each new range of
    // the scroll bar takes it to the new end. Scrolled anywhere else, it stays put.
    // Only the scroll bar tells: a hidden table's bar has no range yet, so the rows
    // taken in before the window first shows move it once the table is laid out.
    QScrollBar* bar = table_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { followsTheEnd_ = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followsTheEnd_) bar->setValue(maximum);
    });
}

void PacketLogWindow::wake() {
    // Hidden, nothing is shown: showing the window brings it up to date.
    if (!isVisible() || followUp_->pending()) return;
    // Rows taken in lay the table out again and repaint every row on screen; while the
    // user reads further up, the rows coming in below only move the scroll bar.
    followUp_->schedule(refreshedAt_ + (followsTheEnd_ ? kRefresh : kRefreshFurtherUp), kRefreshSlack);
}

void PacketLogWindow::refresh() {
    followUp_->cancel();
    if (!isVisible()) return;
    refreshedAt_ = std::chrono::steady_clock::now();
    model_->refresh();
    const auto& entries = log_.entries();
    std::string text = substituteObjects(localized("packet_log_counts"),
                                         {std::to_string(entries.size()), std::to_string(model_->rowCount())});
    if (entries.dropped() > 0) {
        text += substituteObjects(localized("packet_log_counts_dropped"), {std::to_string(entries.dropped())});
    }
    if (pause_->isChecked()) text += localized("packet_log_counts_paused");
    status_->setText(qt(text));
}

QString PacketLogWindow::selectedRowsText() const {
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex& row : rows) text += QString::fromStdString(entryAsText(model_->entryAt(row.row()))) + "\n";
    return text;
}

void PacketLogWindow::copySelection() { QApplication::clipboard()->setText(selectedRowsText()); }

bool PacketLogWindow::saveRows(const QString& path, bool csv, QString* error) const {
    std::string out;
    if (csv) out += csvHeader() + "\n";
    for (int row = 0; row < model_->rowCount(); ++row) {
        const PacketLogEntry& entry = model_->entryAt(row);
        out += (csv ? entryAsCsv(entry) : entryAsText(entry)) + "\n";
    }
    // Written whole or not at all: a full disk never leaves half a log behind.
    if (const auto problem = app::writeFileAtomically(path, QByteArray::fromStdString(out))) {
        if (error) *error = QString::fromStdString(problem->shown);
        return false;
    }
    return true;
}

void PacketLogWindow::save(bool csv) {
    const char* extension = csv ? "csv" : "txt";
    const platform::PanelAnswer answer = panels_->runSavePanel(extension);
    if (answer.result != platform::kPanelOK || answer.path.empty()) return;
    QString path = QString::fromStdString(answer.path);
    if (QFileInfo(path).suffix().isEmpty()) path += QString(".") + extension;
    QString error;
    if (!saveRows(path, csv, &error)) {
        QMessageBox::warning(this, qt(localized("packet_log")), qt(localized("packet_log_save_failed")) + "\n" + error);
    }
}

}  // namespace kestrel::monitor
