#include "platform/serial/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/serial/port_holders.h"

namespace kestrel::platform::serial {

DeviceHandle& DeviceHandle::operator=(DeviceHandle&& other) noexcept {
    if (this != &other) {
        reset();
        exclusive_ = other.exclusive_;
        fd_ = other.release();
    }
    return *this;
}

void DeviceHandle::reset() {
    if (fd_ < 0) return;
    // The exclusive mark belongs to the device, not to this descriptor: while anyone
    // else still has the device open (a simulator does) it would outlive the close
    // and keep every later open, ours included, out. Only a mark of ours comes off.
    if (exclusive_) (void)::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    exclusive_ = false;
}

bool DeviceHandle::makeExclusive() {
    if (::ioctl(fd_, TIOCEXCL) != 0) return false;
    exclusive_ = true;
    return true;
}

namespace {

struct BaudEntry {
    int rate;
    speed_t code;
};

constexpr BaudEntry kBaudRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {500000, B500000}, {921600, B921600},
    {1000000, B1000000},
};

bool speedCode(int baud, speed_t* code) {
    for (const auto& entry : kBaudRates) {
        if (entry.rate == baud) {
            *code = entry.code;
            return true;
        }
    }
    return false;
}

// The name of the user we run as, for the advice on joining the dialout group.
std::string userName() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
    return "$USER";
}

// Raw 8N1, no flow control of any kind, no echo, reads return as soon as one byte
// is there.
bool configureLine(int fd, speed_t speed, Message* error) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        *error = systemError(errno);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

// DTR and RTS up, for adapters and boards that wait for them. A pseudo-terminal has
// no modem lines: failures are not errors.
void raiseModemLines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIS, &lines);
}

// A USB adapter holds received bytes back for its latency period (16 ms by default
// on common chips) unless the driver is asked for low latency. Drivers without the
// setting refuse it; that is fine.
void askForLowLatency(int fd) {
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) return;
    if (info.flags & ASYNC_LOW_LATENCY) return;
    info.flags |= ASYNC_LOW_LATENCY;
    (void)::ioctl(fd, TIOCSSERIAL, &info);
}

}  // namespace

OpenFailure openFailure(const std::string& path, int error) {
    using Kind = OpenFailure::Kind;
    const int self = static_cast<int>(::getpid());
    switch (error) {
        case EACCES:
        case EPERM:
            return {Kind::PermissionDenied,
                    sentences({message("port_permission_denied", "permission denied: %@ may not be opened by this user",
                                       {verbatim(path)}),
                               message("port_join_dialout",
                                       "Join the dialout group (sudo adduser %@ dialout), then log out and in again",
                                       {verbatim(userName())})})};
        case EBUSY:
            return {Kind::Busy, busyMessage(path, programsHolding(path, "/proc", self), "/proc", self)};
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return {Kind::NotFound, missingMessage(path, "/proc", self)};
        default:
            return {Kind::Other, message("port_cannot_open", "cannot open %@: %@", {verbatim(path), systemError(error)})};
    }
}

Message unsupportedBaudRate(const std::string& port, int baud) {
    return message("port_unsupported_baud", "%@: unsupported baud rate %@", {verbatim(port), verbatim(std::to_string(baud))});
}

bool isSupportedBaudRate(int baud) {
    speed_t code;
    return speedCode(baud, &code);
}

OpenResult openSerialDevice(const std::string& path, int baud) {
    using Kind = OpenFailure::Kind;
    speed_t speed;
    if (!speedCode(baud, &speed)) {
        return OpenFailure{Kind::Unsupported, unsupportedBaudRate(path, baud)};
    }

    DeviceHandle device(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!device.valid()) return openFailure(path, errno);

    if (!::isatty(device.fd())) {
        return OpenFailure{Kind::NotASerialPort,
                           sentences({message("port_not_serial", "%@ is not a serial port", {verbatim(path)}),
                                      message("port_pick_controller", "Pick the controller's port instead")})};
    }
    // Another program of ours (or any that takes the lock) has it: report busy rather
    // than read bytes from under it.
    if (::flock(device.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return openFailure(path, EBUSY);
        return OpenFailure{Kind::Other, message("port_cannot_lock", "cannot lock %@: %@", {verbatim(path), systemError(errno)})};
    }
    // From now on the kernel refuses other opens of the device (except to root).
    if (!device.makeExclusive() && errno == EBUSY) return openFailure(path, EBUSY);

    Message error;
    if (!configureLine(device.fd(), speed, &error)) {
        return OpenFailure{Kind::NotASerialPort, message("port_cannot_set_up", "cannot set up %@: %@", {verbatim(path), error})};
    }
    raiseModemLines(device.fd());
    askForLowLatency(device.fd());
    // Whatever came in before we opened belongs to nobody.
    ::tcflush(device.fd(), TCIOFLUSH);
    return device;
}

bool setDeviceBaudRate(int fd, int baud, Message* error) {
    speed_t speed;
    if (!speedCode(baud, &speed)) {
        *error = message("port_baud_unsupported", "unsupported baud rate %@", {verbatim(std::to_string(baud))});
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0 || ::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
        ::tcsetattr(fd, TCSANOW, &tio) != 0) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

}  // namespace kestrel::platform::serial
