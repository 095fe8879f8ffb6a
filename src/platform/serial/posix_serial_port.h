#pragma once
// A serial port on a POSIX tty device. Opening, closing, the baud rate and sending
// are done on the main thread; a reader thread per open port takes the bytes in and
// every callback reaches the delegate on the main thread, in the order things
// happened on the line, one per main-loop turn and never while a handler is still
// running or a modal alert is open (main_thread_inbox.h).
//
// The outcome of open() arrives later, as serialPortWasOpened or as an error;
// close() reports serialPortWasClosed at once, because it is the caller's own doing.
// A device that goes away (hang-up seen by the reader, or the port manager seeing its
// entry vanish) becomes serialPortWasRemovedFromSystem, once, and the port closes.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/serial/main_thread_executor.h"
#include "platform/serial/main_thread_inbox.h"
#include "platform/serial/port_reader.h"
#include "platform/serial/serial_device.h"
#include "platform/serial/stream_cutter.h"
#include "platform/serial_port.h"

namespace kestrel::platform::serial {

class PosixSerialPort : public SerialPort, public std::enable_shared_from_this<PosixSerialPort> {
public:
    // New ports run at 9600 baud until told otherwise; every other line setting is
    // the MCU link's (raw 8N1, no flow control, no echo).
    static constexpr int kDefaultBaudRate = 9600;
    // What may wait for the main thread: about 90 s of a 115200 baud line, far more
    // than any exchange needs, and little memory.
    static constexpr std::size_t kInboxMaxBlocks = 4096;
    static constexpr std::size_t kInboxMaxBytes = 1024 * 1024;

    // Each opening reads with a fresh cutter from `cutters`.
    static std::shared_ptr<PosixSerialPort> create(std::string name, std::string path,
                                                   std::shared_ptr<MainThreadExecutor> executor,
                                                   StreamCutterFactory cutters);
    ~PosixSerialPort() override;

    std::string name() const override { return name_; }
    std::string path() const override { return path_; }
    void open() override;
    void close() override;
    bool isOpen() const override { return device_.valid(); }
    void setBaudRate(int baud) override;
    int baudRate() const override { return baud_; }
    void setDelegate(SerialPortDelegate* delegate) override { delegate_ = delegate; }
    SerialPortDelegate* delegate() const override { return delegate_; }
    bool sendData(const std::uint8_t* data, std::size_t size) override;

    // The port manager saw the device's entry go away.
    void deviceRemoved();

    // Runs on the main thread after a removal has been reported (the port manager
    // looks at its folders again then).
    void setRemovalObserver(std::function<void()> observer) { removalObserver_ = std::move(observer); }

    // Closes without telling the delegate (the application is quitting).
    void closeQuietly();

    // When the block last handed to the delegate was read off the line (for
    // measuring the turnaround of the link).
    std::chrono::steady_clock::time_point lastBlockReadAt() const { return lastBlockReadAt_; }

    // Received bytes dropped so far because the main thread fell behind (line noise
    // first, whole frames only when nothing else was left). Thread-safe.
    std::size_t droppedBytes() const override { return inbox_->droppedBytes(); }
    // The most events that ever waited for the main thread at once.
    std::size_t deepestInbox() const { return inbox_->deepest(); }
    std::size_t deepestInboxBytes() const { return inbox_->deepestBytes(); }

private:
    struct Event {
        enum class Kind { Opened, Data, Removed, Error };
        Kind kind = Kind::Data;
        std::uint64_t session = 0;
        Block data;
        bool wholeFrame = false;
        std::chrono::steady_clock::time_point readAt;
        Message error;
        std::optional<ReadFailure> readFailure;  // the reader's, put into words on delivery
    };

    PosixSerialPort(std::string name, std::string path, std::shared_ptr<MainThreadExecutor> executor,
                    StreamCutterFactory cutters);
    static InboxBound<Event> inboxBound(std::string name);
    void deliver(Event& event);
    void reportError(Message message);
    void stopReading();

    std::string name_;
    std::string path_;
    std::shared_ptr<MainThreadExecutor> executor_;
    StreamCutterFactory cutters_;
    std::shared_ptr<MainThreadInbox<Event>> inbox_;
    SerialPortDelegate* delegate_ = nullptr;
    int baud_ = kDefaultBaudRate;
    DeviceHandle device_;
    std::unique_ptr<PortReader> reader_;
    std::uint64_t session_ = 0;       // counts the opens; events of older ones are stale
    bool removalReported_ = false;   // for the current session
    std::chrono::steady_clock::time_point lastBlockReadAt_{};
    std::function<void()> removalObserver_;
};

}  // namespace kestrel::platform::serial
