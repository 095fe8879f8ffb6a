#pragma once
// View › Packet Log: every frame sent and block received, filtered by direction and
// kind, searched, paused, cleared, copied and saved as text or CSV.

#include <QWidget>

#include <chrono>
#include <memory>

#include "monitor/packet_log.h"
#include "platform/file_panels.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;

namespace kestrel::platform {
class SharedWakeTask;
}

namespace kestrel::monitor {

class TextLine;

class PacketLogModel;

class PacketLogWindow : public QWidget {
    Q_OBJECT
public:
    PacketLogWindow(PacketLog& log, std::shared_ptr<platform::FilePanels> panels, QWidget* parent = nullptr);
    ~PacketLogWindow() override;

    PacketLogModel& model() { return *model_; }
    // The selected rows, one text line each (what Copy puts on the clipboard).
    QString selectedRowsText() const;
    // Writes every row that passes the filter; false with `error` set when it fails.
    bool saveRows(const QString& path, bool csv, QString* error) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void applyFilter();
    void refresh();
    void followTheEnd();
    // New entries are in the log: the table follows them at its next beat. With no
    // new entries the window sleeps.
    void wake();
    void copySelection();
    void save(bool csv);

    PacketLog& log_;
    std::shared_ptr<platform::FilePanels> panels_;
    PacketLogModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QComboBox* direction_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* search_ = nullptr;
    QCheckBox* pause_ = nullptr;
    TextLine* status_ = nullptr;
    bool followsTheEnd_ = true;  // scrolled to the newest row
    platform::SharedWakeTask* followUp_ = nullptr;  // the next refresh, for new entries
    std::chrono::steady_clock::time_point refreshedAt_{};
};

}  // namespace kestrel::monitor
