/*
 * Runs a serial device for the doctor: a reader thread queues incoming blocks with their arrival
 * times while the caller writes requests and waits for answers. The queue and the flag for an
 * ended reader are shared under one mutex, and the reader's callbacks wake a waiting receive.
 * Opening closes the previous device first, so nothing left from it is taken for an answer.
 */
#include "doctor/serial_board_line.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "protocol/block_cutter.h"
#include "protocol/mcu_contract.h"

namespace kestrel::doctor {

namespace {

// How long a write may wait for room in the device's output buffer.
constexpr int kWriteWaitMs = 1000;

std::optional<bool> lowLatencySet(int fd) {
    serial_struct info{};
    // No value means the driver did not answer the question, which is not the same as low latency
    // being off.
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) return std::nullopt;
    return (info.flags & ASYNC_LOW_LATENCY) != 0;
}

}  // namespace

BoardLine::OpenOutcome SerialBoardLine::open(const std::string& device) {
    close();
    auto result = platform::serial::openSerialDevice(device, protocol::kBaudRate);
    if (auto* failure = std::get_if<platform::serial::OpenFailure>(&result)) return *failure;
    device_ = std::move(std::get<platform::serial::DeviceHandle>(result));
    gone_ = false;
    platform::serial::ReaderCallbacks callbacks;
    callbacks.block = [this](platform::serial::Block block, Clock::time_point at, bool) {
        {
            std::lock_guard lock(mutex_);
            blocks_.push_back({std::move(block), at});
        }
        arrived_.notify_all();
    };
    const auto ended = [this] {
        {
            std::lock_guard lock(mutex_);
            gone_ = true;
        }
        arrived_.notify_all();
    };
    callbacks.gone = ended;
    callbacks.failed = [ended](platform::serial::ReadFailure) { ended(); };
    reader_ = std::make_unique<platform::serial::PortReader>(device_.fd(), protocol::blockCutterFactory()(),
                                                             std::move(callbacks), protocol::kBaudRate);
    return Opened{lowLatencySet(device_.fd())};
}

bool SerialBoardLine::send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    // A write may take only part of the bytes: if 6 of 10 go out, the next round starts at offset
    // 6 with 4 left. The wait for room applies to each round, not to the whole message.
    while (device_.valid() && done < bytes.size()) {
        const ssize_t wrote = ::write(device_.fd(), bytes.data() + done, bytes.size() - done);
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0 && errno != EAGAIN) return false;
        pollfd room{device_.fd(), POLLOUT, 0};
        if (::poll(&room, 1, kWriteWaitMs) <= 0) return false;
    }
    return done == bytes.size();
}

std::optional<BoardLine::Received> SerialBoardLine::receive(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // Blocks already queued are handed out even after the reader has ended. An empty result means
    // the deadline passed or the reader ended, and gone() tells which.
    arrived_.wait_until(lock, deadline, [this] { return !blocks_.empty() || gone_; });
    if (blocks_.empty()) return std::nullopt;
    Received next = std::move(blocks_.front());
    blocks_.pop_front();
    return next;
}

bool SerialBoardLine::gone() const {
    std::lock_guard lock(mutex_);
    return gone_;
}

void SerialBoardLine::close() {
    reader_.reset();  // stops the thread before its descriptor closes
    device_.reset();
    std::lock_guard lock(mutex_);
    blocks_.clear();
}

}  // namespace kestrel::doctor
