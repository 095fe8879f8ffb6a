#include "platform/serial/port_reader.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace kestrel::platform::serial {

namespace {
constexpr std::size_t kReadChunk = 4096;
constexpr int kBitsPerByte = 10;  // start bit, eight data bits, stop bit
// The longest the reader sleeps through a frame, whatever length it announces.
constexpr std::chrono::milliseconds kLongestFrameSleep{20};
constexpr unsigned long kTimerSlackNanoseconds = 5'000;
}  // namespace

PortReader::PortReader(int fd, std::unique_ptr<StreamCutter> cutter, ReaderCallbacks callbacks, int baud)
    : fd_(fd),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      callbacks_(std::move(callbacks)),
      cutter_(std::move(cutter)) {
    setBaudRate(baud);
    thread_ = std::thread([this] { run(); });
}

void PortReader::setBaudRate(int baud) {
    byteNanoseconds_.store(baud > 0 ? std::int64_t{1'000'000'000} * kBitsPerByte / baud : 0,
                           std::memory_order_relaxed);
}

void PortReader::stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
}

void PortReader::run() {
    // Named, so that top and a debugger tell it from the main thread.
    pthread_setname_np(pthread_self(), "serial reader");
    // Its sleeps are a few byte times long: the kernel's default 50 us of slack on each
    // would be most of one.
    ::prctl(PR_SET_TIMERSLACK, kTimerSlackNanoseconds);
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const auto idle = cutter_->idleTimeout();
        const int timeout = idle ? static_cast<int>(idle->count()) : -1;
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            callbacks_.failed({ReadFailure::Call::Wait, errno});
            return;
        }
        if (fds[1].revents) return;  // asked to stop
        if (ready == 0) {
            // The line stayed idle: what waits goes out as it is.
            deliver(cutter_->flush());
            continue;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!readAvailable((fds[0].revents & (POLLHUP | POLLERR)) != 0)) return;
            if (!sleepThroughFrame()) return;
        } else if (fds[0].revents & POLLNVAL) {
            callbacks_.failed({ReadFailure::Call::ClosedUnderReader, 0});
            return;
        }
    }
}

bool PortReader::readAvailable(bool hungUp) {
    std::uint8_t buffer[kReadChunk];
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count > 0) {
        deliver(cutter_->feed(buffer, static_cast<std::size_t>(count)));
        return true;
    }
    // Nothing to read after a hang-up would make poll() return at once for ever.
    if (count < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp) return true;
    // End of file or EIO: the device hung up (unplugged, or the other end of a
    // pseudo-terminal closed). Hand over what is left, then report it once.
    const int error = count < 0 && errno != EAGAIN && errno != EINTR ? errno : 0;
    deliver(cutter_->flush());
    if (error == 0 || error == EIO || error == ENODEV || error == ENXIO) {
        callbacks_.gone();
    } else {
        callbacks_.failed({ReadFailure::Call::Read, error});
    }
    return false;
}

bool PortReader::sleepThroughFrame() {
    // A line hands a frame over byte by byte, and the reader would wake for each one:
    // the bytes still awaited cannot all be in before the line has carried them, so it
    // sleeps until all but the last one can be, and the wait for that one finds the
    // frame whole as it comes in (a wake-up late by less than a byte time adds
    // nothing). Bytes that come sooner (an adapter's transfer) wait in the device's
    // buffer for no longer than that.
    const std::size_t awaited = cutter_->bytesAwaited();
    const std::int64_t byte = byteNanoseconds_.load(std::memory_order_relaxed);
    if (awaited < 2 || byte <= 0) return true;
    const auto sleep = std::min<std::chrono::nanoseconds>(
        std::chrono::nanoseconds(byte * static_cast<std::int64_t>(awaited - 1)), kLongestFrameSleep);
    const timespec timeout{static_cast<time_t>(sleep.count() / 1'000'000'000),
                           static_cast<long>(sleep.count() % 1'000'000'000)};
    pollfd stopRequest{wakeFd_, POLLIN, 0};
    // Interrupted or not, the next poll of the device goes on from here.
    return ::ppoll(&stopRequest, 1, &timeout, nullptr) <= 0;
}

void PortReader::deliver(std::vector<Block> blocks) {
    const auto now = std::chrono::steady_clock::now();
    for (auto& block : blocks) {
        const bool wholeFrame = cutter_->isWholeFrame(block);
        callbacks_.block(std::move(block), now, wholeFrame);
    }
}

}  // namespace kestrel::platform::serial
