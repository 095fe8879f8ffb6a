#pragma once
// Opening a serial device the way the MCU link needs it: exclusive, raw, 8N1, no
// flow control, no echo, at the asked baud rate. Failures come back as texts a user
// can act on.

#include <string>
#include <variant>

#include "platform/message.h"

namespace kestrel::platform::serial {

// An open, configured device. Moves only; gives up exclusive use and closes on
// destruction.
class DeviceHandle {
public:
    DeviceHandle() = default;
    explicit DeviceHandle(int fd) : fd_(fd) {}
    DeviceHandle(DeviceHandle&& other) noexcept : fd_(other.fd_), exclusive_(other.exclusive_) { other.release(); }
    DeviceHandle& operator=(DeviceHandle&& other) noexcept;
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
    ~DeviceHandle() { reset(); }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        exclusive_ = false;
        return fd;
    }
    void reset();
    // Takes the device for this descriptor alone (TIOCEXCL); false when refused.
    bool makeExclusive();

private:
    int fd_ = -1;
    bool exclusive_ = false;  // we set the device's exclusive mark and take it off again
};

struct OpenFailure {
    enum class Kind { PermissionDenied, Busy, NotFound, NotASerialPort, Unsupported, Other };
    Kind kind;
    Message message;  // for the log and the error callback
};

using OpenResult = std::variant<DeviceHandle, OpenFailure>;

// The failure of open(2) on `path` with `error` (errno): what it means and what to do.
OpenFailure openFailure(const std::string& path, int error);

// Opens `path` (non-blocking, O_NOCTTY), takes it exclusively (flock and TIOCEXCL) and
// sets the line up. Modem lines and low latency are asked for but not required.
OpenResult openSerialDevice(const std::string& path, int baud);

// Changes the baud rate of an open device; false, with the reason, when it cannot.
bool setDeviceBaudRate(int fd, int baud, Message* error);

// "PORT: unsupported baud rate BAUD".
Message unsupportedBaudRate(const std::string& port, int baud);

// Whether `baud` is a rate the line can be set to.
bool isSupportedBaudRate(int baud);

}  // namespace kestrel::platform::serial
