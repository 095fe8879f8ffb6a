#include "platform/serial/port_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace kestrel::platform::serial {

namespace {
constexpr std::size_t kReadChunk = 4096;
}

PortReader::PortReader(int fd, std::unique_ptr<StreamCutter> cutter, ReaderCallbacks callbacks)
    : fd_(fd),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      callbacks_(std::move(callbacks)),
      cutter_(std::move(cutter)) {
    thread_ = std::thread([this] { run(); });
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
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const auto idle = cutter_->idleTimeout();
        const int timeout = idle ? static_cast<int>(idle->count()) : -1;
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            callbacks_.failed(fmt::format("waiting for data failed: {}", std::strerror(errno)));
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
        } else if (fds[0].revents & POLLNVAL) {
            callbacks_.failed("the device was closed under the reader");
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
        callbacks_.failed(fmt::format("read failed: {}", std::strerror(error)));
    }
    return false;
}

void PortReader::deliver(std::vector<Block> blocks) {
    const auto now = std::chrono::steady_clock::now();
    for (auto& block : blocks) {
        const bool wholeFrame = cutter_->isWholeFrame(block);
        callbacks_.block(std::move(block), now, wholeFrame);
    }
}

}  // namespace kestrel::platform::serial
