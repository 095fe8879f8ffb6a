/*
 * Runs the simulated line on one thread around two queues. Input is cut into frames that wait in
 * commands_ until their arrival time; the MCU's replies then wait in outputs_ until they are due
 * for writing. Each turn of the loop first does what is due, then sleeps until the next due time,
 * the unplug time, input or a signal. All times are seconds since the simulator was built.
 */
#include "sim/line_simulator.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "sim/frame_log.h"

namespace kestrel::sim {

namespace {

// The steady clock does not jump when the system time is set, so due times keep their distance.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The options and the port are held by reference and must outlive the simulator. servo_ is
// declared before mcu_ because mcu_ is constructed with it.
LineSimulator::LineSimulator(const SimOptions& options, PtyPort& port, LogSink log)
    : options_(options),
      port_(port),
      log_(std::move(log)),
      servo_(0.0, 1, options.faults),
      mcu_(McuSetup{options.servos, options.errorItems, options.notConnected}, servo_),
      start_(steadySeconds()) {}

double LineSimulator::now() const { return steadySeconds() - start_; }

void LineSimulator::run(int signalFd) {
    for (;;) {
        runDue();
        double timeout = nextDue();
        if (options_.unplugAfter) {
            const double untilUnplug = std::max(0.0, *options_.unplugAfter - now());
            if (untilUnplug <= 0) {
                log_("UNPLUG " + port_.linkPath());
                port_.unplug();
                return;
            }
            // A negative timeout means that nothing is queued, so it must not take part in the
            // minimum.
            timeout = timeout < 0 ? untilUnplug : std::min(timeout, untilUnplug);
        }
        pollfd fds[2] = {{port_.fd(), POLLIN, 0}, {signalFd, POLLIN, 0}};
        timespec wait{};
        // Splits the seconds for ppoll: 1.25 becomes 1 s and 250000000 ns. With nothing to wait
        // for, a null pointer is passed and ppoll sleeps until a descriptor is ready.
        if (timeout >= 0) {
            wait.tv_sec = static_cast<time_t>(timeout);
            wait.tv_nsec = static_cast<long>((timeout - std::floor(timeout)) * 1e9);
        }
        const int ready = ::ppoll(fds, 2, timeout >= 0 ? &wait : nullptr, nullptr);
        if (ready < 0 && errno != EINTR) {
            log_(std::string("FAIL poll: ") + std::strerror(errno));
            return;
        }
        // A timeout or an interrupted call leads back to runDue.
        if (ready <= 0) continue;
        // The signal goes before any input, and replies still queued are not sent.
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) readInput();
    }
}

void LineSimulator::readInput() {
    std::uint8_t buffer[4096];
    const ssize_t count = ::read(port_.fd(), buffer, sizeof buffer);
    if (count <= 0) return;
    const double arrived = now();
    // The block crosses the line byte after byte; the MCU takes a command in once
    // the block that carries it is through.
    double takenInAt = arrived;
    if (options_.wireTime) {
        // A block starts crossing when it arrives or when the one before is through, whichever is
        // later. Two 50-byte blocks read at 0 and 0.001 s are taken in at about 0.00434 and
        // 0.00868 s.
        rxLineFreeAt_ = std::max(rxLineFreeAt_, arrived) + static_cast<double>(count) * kByteTime;
        takenInAt = rxLineFreeAt_;
    }
    auto result = reader_.feed(buffer, static_cast<std::size_t>(count));
    for (const auto& skipped : result.skipped) log_(frameLogLine("SKIP", skipped));
    for (auto& frame : result.frames) {
        log_(frameLogLine("RX", frame));
        commands_.push_back({takenInAt, std::move(frame)});
    }
}

void LineSimulator::runDue() {
    const double t = now();
    while (!commands_.empty() && commands_.front().at <= t) {
        Timed command = std::move(commands_.front());
        commands_.pop_front();
        answer(command.bytes, command.at);
    }
    // The clock is read afresh, so a reply just scheduled above can go out in the same pass. Only
    // the front is looked at, which keeps the bytes in order.
    while (!outputs_.empty() && outputs_.front().at <= now()) {
        writeOut(outputs_.front());
        outputs_.pop_front();
    }
}

void LineSimulator::answer(const Bytes& command, double at) {
    // Works from the time the command was taken in, not the present, so a late wake-up does not
    // shift the reply's schedule.
    const Bytes reply = mcu_.answer(command, at);
    if (reply.empty()) return;
    log_(frameLogLine("TX", reply));
    schedule(reply, at);
}

void LineSimulator::schedule(const Bytes& reply, double at) {
    // With a split, 7 bytes go as 3 and 4, and a single byte stays whole. Without one, `half`
    // equals the size and no pause is ever added.
    const std::size_t half = options_.split ? std::max<std::size_t>(1, reply.size() / 2) : reply.size();
    if (!options_.wireTime) {
        outputs_.push_back({at, Bytes(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(half))});
        if (half < reply.size())
            outputs_.push_back({at + kSplitGap, Bytes(reply.begin() + static_cast<std::ptrdiff_t>(half), reply.end())});
        return;
    }
    // Every byte is handed over when its stop bit is through.
    double t = std::max(txLineFreeAt_, at);
    // Starting no earlier than txLineFreeAt_ keeps replies from overlapping on the line.
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if (i == half) t += kSplitGap;
        t += kByteTime;
        outputs_.push_back({t, Bytes{reply[i]}});
    }
    txLineFreeAt_ = t;
}

void LineSimulator::writeOut(Timed& output) {
    std::size_t written = 0;
    while (written < output.bytes.size()) {
        // A write may take only part of the bytes; the next one goes on from `written`.
        const ssize_t count = ::write(port_.fd(), output.bytes.data() + written, output.bytes.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            // Nobody reads the port and its buffer is full: the bytes are lost, as on a
            // real line.
            log_(frameLogLine("DROP", Bytes(output.bytes.begin() + static_cast<std::ptrdiff_t>(written),
                                            output.bytes.end())));
            return;
        }
    }
}

double LineSimulator::nextDue() const {
    double next = -1;
    const double t = now();
    // An overdue entry gives 0, not a negative number, which would read as nothing waiting.
    if (!commands_.empty()) next = std::max(0.0, commands_.front().at - t);
    if (!outputs_.empty()) {
        const double due = std::max(0.0, outputs_.front().at - t);
        next = next < 0 ? due : std::min(next, due);
    }
    return next;
}

}  // namespace kestrel::sim
