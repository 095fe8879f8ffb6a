#pragma once
// Test doubles for the platform services: in-memory views, a scripted alert
// responder, recorded pauses, captured log lines, a small strings table, timers run
// by hand, fake serial ports and port manager, recorded notifications.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_panels.h"
#include "platform/services.h"
#include "platform/view.h"

namespace kestrel::platform::fakes {

class InMemoryView : public View {
public:
    explicit InMemoryView(std::string text = {}) : text_(std::move(text)) {}
    std::string text() const override { return text_; }
    void setText(const std::string& text) override { text_ = text; }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isHidden() const override { return hidden_; }
    void setHidden(bool hidden) override { hidden_ = hidden; }
    std::string toolTip() const override { return toolTip_; }
    void setToolTip(const std::string& toolTip) override { toolTip_ = toolTip; }
    TextColor textColor() const override { return color_; }
    void setTextColor(TextColor color) override { color_ = color; }

private:
    std::string text_;
    bool enabled_ = true;
    bool hidden_ = false;
    std::string toolTip_;
    TextColor color_ = TextColor::Default;
};

// Records every alert; answers with the next scripted button (1000 when none is
// left). `onShow` runs while the alert is "open", so a test can look at the state
// the program holds at that moment.
class ScriptedAlerts : public AlertPresenter {
public:
    int runModal(const Alert& alert) override;
    std::vector<Alert> shown;
    std::deque<int> answers;
    std::function<void(const Alert&)> onShow;
};

class RecordedPause : public Pause {
public:
    void pause(double seconds) override {
        pauses.push_back(seconds);
        if (onPause) onPause(seconds);
    }
    std::vector<double> pauses;
    std::function<void(double)> onPause;
};

class CapturedLog : public Log {
public:
    void write(const std::string& line) override { lines.push_back(line); }
    bool contains(const std::string& line) const;
    std::vector<std::string> lines;

    // The clock of the repeat limit stands still until the test moves it on.
    LogRepeats::Clock::time_point now() const override { return now_; }
    void advance(LogRepeats::Clock::duration by) { now_ += by; }

private:
    LogRepeats::Clock::time_point now_{};
};

class SmallStringsTable : public StringsTable {
public:
    SmallStringsTable() = default;
    explicit SmallStringsTable(std::map<std::string, std::string> entries) : entries(std::move(entries)) {}
    std::string localized(const std::string& key) const override {
        const auto it = entries.find(key);
        return it == entries.end() ? key : it->second;
    }
    std::map<std::string, std::string> entries;
};

// Single-shot timers that fire only when the test advances the clock.
class ManualTimers : public Timers {
public:
    void singleShot(double seconds, std::function<void()> callback) override;
    // Moves the clock on and runs every timer that falls due, in due order.
    void advance(double seconds);
    std::size_t pending() const { return due_.size(); }
    double now() const { return now_; }

private:
    double now_ = 0;
    std::multimap<double, std::function<void()>> due_;
};

class FakeSerialPort : public SerialPort {
public:
    FakeSerialPort(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
    std::string name() const override { return name_; }
    std::string path() const override { return path_; }
    // Opening succeeds at once and reports it to the delegate unless `failOpen` holds.
    void open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    void setBaudRate(int baud) override { baud_ = baud; }
    int baudRate() const override { return baud_; }
    void setDelegate(SerialPortDelegate* delegate) override { delegate_ = delegate; }
    SerialPortDelegate* delegate() const override { return delegate_; }
    bool sendData(const std::uint8_t* data, std::size_t size) override;
    std::size_t droppedBytes() const override { return dropped; }

    // Hands `bytes` to the delegate as one received block.
    void receive(const std::vector<std::uint8_t>& bytes);

    std::vector<std::vector<std::uint8_t>> written;
    // Runs after each write, e.g. a fake MCU that answers through receive().
    std::function<void(const std::vector<std::uint8_t>&)> onWrite;
    // Runs when open() is called, before the outcome is reported.
    std::function<void()> onOpen;
    bool failOpen = false;
    Message openError = verbatim("open failed");  // what a failing open reports
    bool reportOpen = true;
    int openCalls = 0;
    int closeCalls = 0;
    std::size_t dropped = 0;  // what droppedBytes() reports

private:
    std::string name_, path_;
    bool open_ = false;
    int baud_ = 9600;
    SerialPortDelegate* delegate_ = nullptr;
};

class FakePortManager : public PortManager {
public:
    SerialPortList availablePorts() const override { return ports; }
    void setPortCreatedHook(PortCreatedHook hook) override;
    void addConnectedObserver(PortsNotice observer) override { connected_.push_back(std::move(observer)); }
    void addDisconnectedObserver(PortsNotice observer) override { disconnected_.push_back(std::move(observer)); }

    // Creates port objects for new devices (running the hook), then posts the notice.
    void plugIn(const SerialPortList& newPorts);
    void unplug(const SerialPortList& gone);

    SerialPortList ports;

private:
    PortCreatedHook hook_;
    std::vector<PortsNotice> connected_, disconnected_;
};

class RecordedNotifications : public NotificationCenter {
public:
    void setDelegate(NotificationCenterDelegate* delegate) override { delegate_ = delegate; }
    // Delivers at once and tells the delegate.
    void deliverNotification(const UserNotification& notification) override;
    void removeDeliveredNotification(std::uint32_t id) override { removed.push_back(id); }
    NotificationCenterDelegate* delegate() const { return delegate_; }

    std::vector<UserNotification> delivered;
    std::vector<std::uint32_t> removed;

private:
    NotificationCenterDelegate* delegate_ = nullptr;
    std::uint32_t nextId_ = 1;
};

// Answers each panel with the next scripted answer (cancel when none is left) and
// records what was asked: the panel kind ("open", "save", "folder") and its types.
class ScriptedFilePanels : public FilePanels {
public:
    PanelAnswer runOpenPanel(const std::vector<std::string>& allowedTypes) override;
    PanelAnswer runSavePanel(const std::string& allowedType, const std::string& suggestedName = {}) override;
    PanelAnswer runFolderPanel() override;

    struct Request {
        std::string kind;
        std::vector<std::string> allowedTypes;
        std::string suggestedName;  // save panels only
    };
    std::vector<Request> requests;
    std::deque<PanelAnswer> answers;

    // Queues an answer that chooses `path`.
    void choose(const std::string& path) { answers.push_back({kPanelOK, path}); }
    void cancel() { answers.push_back({kPanelCancel, {}}); }

private:
    PanelAnswer next();
};

// Installs a full set of doubles as the platform services and keeps handles to them.
struct FakeServices {
    FakeServices();
    ~FakeServices();
    std::shared_ptr<CapturedLog> log = std::make_shared<CapturedLog>();
    std::shared_ptr<ScriptedAlerts> alerts = std::make_shared<ScriptedAlerts>();
    std::shared_ptr<RecordedPause> pause = std::make_shared<RecordedPause>();
    std::shared_ptr<SmallStringsTable> strings = std::make_shared<SmallStringsTable>();
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    std::shared_ptr<RecordedNotifications> notifications = std::make_shared<RecordedNotifications>();
    std::shared_ptr<FakePortManager> ports = std::make_shared<FakePortManager>();
    std::shared_ptr<MemorySettingsStore> settings = std::make_shared<MemorySettingsStore>();
};

}  // namespace kestrel::platform::fakes
