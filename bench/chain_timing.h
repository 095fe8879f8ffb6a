/*
 * Measures a read chain from inside the serial path, by wrapping the real port and timing what
 * passes through it. Frames from the controller go down through sendData, and port events come
 * back up through the delegate calls, so both directions leave time stamps in the same object. The
 * reply to the last item fires a callback that ends the event loop a runner is waiting in. A round
 * clears the stamps, starts a chain, waits for that callback and collects the samples; the report
 * then reduces several rounds to medians.
 */
#pragma once
// What the read-chain benchmarks share: a port that stands between the controller and
// the real serial port and notes when frames go out and replies come in, the event
// loop helpers, and the read-chain figures (bench_support.h has the general ones).

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/serial_port.h"
#include "protocol/mcu_contract.h"

namespace kestrel::bench {

// In seconds, so users multiply by 1000 for ms: 20 x 57 x 10 = 11400 bits, and 11400 / 115200 =
// 0.09896 s.
constexpr double kPhysicalLimitSeconds = 20.0 * (50 + 7) * 10 / 115200.0;  // 98.96 ms
// A chain may take 5 % longer than the line limit, about 103.9 ms.
constexpr double kChainTargetRatio = 1.05;

// Stands between the controller and the real port and notes the times.
class TimingPort : public platform::SerialPort, public platform::SerialPortDelegate {
public:
    explicit TimingPort(std::shared_ptr<platform::serial::PosixSerialPort> port) : port_(std::move(port)) {
        // Takes the real port's delegate slot, so its events arrive here first.
        port_->setDelegate(this);
    }
    std::string name() const override { return port_->name(); }
    std::string path() const override { return port_->path(); }
    void open() override { port_->open(); }
    void close() override { port_->close(); }
    bool isOpen() const override { return port_->isOpen(); }
    void setBaudRate(int baud) override { port_->setBaudRate(baud); }
    int baudRate() const override { return port_->baudRate(); }
    // Kept here and not handed to port_, which would otherwise report past this class and leave
    // replies untimed.
    void setDelegate(platform::SerialPortDelegate* delegate) override { delegate_ = delegate; }
    platform::SerialPortDelegate* delegate() const override { return delegate_; }
    bool sendData(const std::uint8_t* data, std::size_t size) override {
        // Taken before the write, so that the time spent in port_->sendData does not count as
        // turnaround.
        const auto now = Clock::now();
        if (size > 3 && data[2] == protocol::command::ReadSetting) {
            // Item 1 opens a chain; a repeated frame for it does not move the start.
            if (data[3] == 1 && !firstWrite) firstWrite = now;
            if (replyArrival) turnaroundsMs.push_back(ms(now - *replyArrival));
        }
        // Cleared by a frame of any kind, so a reply gives at most one turnaround, and only when a
        // read frame is the next thing sent.
        replyArrival.reset();
        return port_->sendData(data, size);
    }

    void serialPortWasOpened(platform::SerialPort&) override {
        // Passes *this on, so that the controller is told of the port it was given and not of the
        // wrapped one.
        if (delegate_) delegate_->serialPortWasOpened(*this);
    }
    void serialPortWasClosed(platform::SerialPort&) override {
        if (delegate_) delegate_->serialPortWasClosed(*this);
    }
    void serialPortWasRemovedFromSystem(platform::SerialPort&) override {
        if (delegate_) delegate_->serialPortWasRemovedFromSystem(*this);
    }
    void serialPortDidEncounterError(platform::SerialPort&, const platform::Message& error) override {
        std::fprintf(stderr, "serial error: %s\n", error.english.c_str());
    }
    void serialPortDidReceiveData(platform::SerialPort&, const std::vector<std::uint8_t>& data) override {
        // The size is tested first, which makes the indexing of data[2] here and data[3] below
        // valid.
        const bool readReply = data.size() == 7 && data[2] == protocol::command::ReadSetting;
        if (readReply) {
            // Must be set before the delegate runs, because the delegate may send the next frame
            // from within its call and sendData reads this stamp.
            replyArrival = port_->lastBlockReadAt();
            deliveryMs.push_back(ms(Clock::now() - *replyArrival));
        }
        if (delegate_) delegate_->serialPortDidReceiveData(*this, data);
        if (readReply && data[3] == protocol::item::Last) {
            // Stamped after the delegate returns, so the chain time includes the handling of the
            // last reply. Dropping replyArrival keeps the pause before the next chain out of the
            // turnarounds.
            lastTakenIn = Clock::now();
            replyArrival.reset();
            if (onChainEnd) onChainEnd();
        }
    }

    std::optional<Clock::time_point> firstWrite, lastTakenIn, replyArrival;
    std::function<void()> onChainEnd;
    std::vector<double> turnaroundsMs, deliveryMs;

private:
    std::shared_ptr<platform::serial::PosixSerialPort> port_;
    platform::SerialPortDelegate* delegate_ = nullptr;
};

// Runs the real event loop (the main thread sleeps in it between events, as in the
// program) until the chain ends or `timeout` passes.
inline bool runUntilChainEnds(TimingPort& port, std::chrono::seconds timeout) {
    QEventLoop loop;
    bool ended = false;
    // Set only now, so a chain that ended earlier goes unnoticed and the wait runs to its timeout.
    // The callback refers to locals and is therefore removed before returning.
    port.onChainEnd = [&] {
        ended = true;
        loop.quit();
    };
    // With the loop as its context, the timer dies with it and cannot cut a later wait short.
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(timeout), &loop, &QEventLoop::quit);
    loop.exec();
    port.onChainEnd = nullptr;
    return ended;
}

inline bool waitForFile(const std::string& path) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i) {
        // Keeps Qt's events served during the wait of roughly 10 s at most.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(path);
}

inline void settle(std::chrono::milliseconds duration) {
    // An event loop instead of a sleep, so timers and queued work go on running meanwhile.
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts kestrel-sim pacing the line like a 115200 baud wire, its port linked at `link`.
inline bool startWireTimeSimulator(QProcess& sim, const char* program, const std::string& link) {
    sim.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(QString::fromUtf8(program), {QStringLiteral("--wire-time"), QStringLiteral("--link"),
                                          QString::fromStdString(link)});
    // A started process may not have made its link yet, hence the second wait; a link left from
    // before would end that wait at once.
    return sim.waitForStarted() && waitForFile(link);
}

// The figures of one round of chains.
struct ChainRound {
    double chainMedianMs = 0, chainP99Ms = 0, turnMedianMs = 0, turnP99Ms = 0, cpuPerChainMs = 0;
    double deliveryMedianMs = 0, deliveryP99Ms = 0;
};

// Runs `chains` read chains, each started by `start`, with a pause between them as
// between a user's clicks; empty when a chain does not complete.
inline std::optional<ChainRound> runChainRound(TimingPort& port, int chains, const std::function<void()>& start) {
    std::vector<double> chainsMs, turnaroundsMs, deliveryMs;
    double cpuMs = 0;
    for (int run = 0; run < chains; ++run) {
        port.firstWrite.reset();
        port.lastTakenIn.reset();
        port.replyArrival.reset();
        port.turnaroundsMs.clear();
        port.deliveryMs.clear();
        const double cpuBefore = processCpuMs();
        start();
        // The firstWrite test guards the dereference below; lastTakenIn is set before the callback
        // fires, so it needs none.
        if (!runUntilChainEnds(port, std::chrono::seconds(10)) || !port.firstWrite) {
            std::fprintf(stderr, "chain %d did not complete\n", run + 1);
            return std::nullopt;
        }
        // Summed before settle, which keeps the CPU used in the pause out of the figure.
        cpuMs += processCpuMs() - cpuBefore;
        chainsMs.push_back(ms(*port.lastTakenIn - *port.firstWrite));
        turnaroundsMs.insert(turnaroundsMs.end(), port.turnaroundsMs.begin(), port.turnaroundsMs.end());
        deliveryMs.insert(deliveryMs.end(), port.deliveryMs.begin(), port.deliveryMs.end());
        settle(std::chrono::milliseconds(20));
    }
    ChainRound round;
    round.chainMedianMs = median(chainsMs);
    // With 50 chains the index is 0.99 x 49 + 0.5, cut to 49: the slowest chain.
    round.chainP99Ms = percentile(chainsMs, 0.99);
    // Turnarounds are pooled over the round's chains, not taken per chain first.
    round.turnMedianMs = median(turnaroundsMs);
    round.turnP99Ms = percentile(turnaroundsMs, 0.99);
    round.deliveryMedianMs = median(deliveryMs);
    round.deliveryP99Ms = percentile(deliveryMs, 0.99);
    // A mean, unlike the other figures; chains must be at least 1.
    round.cpuPerChainMs = cpuMs / chains;
    return round;
}

// Prints each round and the median over the rounds of each figure.
inline ChainRound reportChainRounds(const char* title, const std::vector<ChainRound>& rounds, int chains) {
    const double limitMs = kPhysicalLimitSeconds * 1000;
    std::printf("%s: %zu rounds of %d chains against kestrel-sim --wire-time\n", title, rounds.size(), chains);
    std::printf("  line limit %.2f ms (20 x 57 bytes x 10 bits at 115200 baud)\n", limitMs);
    std::printf("  round  chain median  chain p99  turnaround median  turnaround p99  CPU/chain\n");
    // Takes a pointer to member, so one helper serves each figure; for an even number of rounds
    // the median is the upper middle value.
    const auto column = [&](double ChainRound::*field) {
        std::vector<double> values;
        for (const auto& round : rounds) values.push_back(round.*field);
        return median(values);
    };
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const auto& r = rounds[i];
        std::printf("  %5zu  %6.3f x      %6.3f x   %8.3f ms        %8.3f ms     %6.2f ms\n", i + 1,
                    r.chainMedianMs / limitMs, r.chainP99Ms / limitMs, r.turnMedianMs, r.turnP99Ms, r.cpuPerChainMs);
    }
    // Each figure gets its own median, so this row may combine values from different rounds.
    ChainRound m;
    m.chainMedianMs = column(&ChainRound::chainMedianMs);
    m.chainP99Ms = column(&ChainRound::chainP99Ms);
    m.turnMedianMs = column(&ChainRound::turnMedianMs);
    m.turnP99Ms = column(&ChainRound::turnP99Ms);
    m.cpuPerChainMs = column(&ChainRound::cpuPerChainMs);
    m.deliveryMedianMs = column(&ChainRound::deliveryMedianMs);
    m.deliveryP99Ms = column(&ChainRound::deliveryP99Ms);
    std::printf("  median %6.3f x      %6.3f x   %8.3f ms        %8.3f ms     %6.2f ms\n", m.chainMedianMs / limitMs,
                m.chainP99Ms / limitMs, m.turnMedianMs, m.turnP99Ms, m.cpuPerChainMs);
    std::printf("  (chain %.2f ms median; main-loop hand-over of a reply: median %.3f ms, p99 %.3f ms)\n",
                m.chainMedianMs, m.deliveryMedianMs, m.deliveryP99Ms);
    // For bench/chains_side_by_side.sh.
    std::printf("figures chain_ms=%.3f turnaround_p99_ms=%.3f\n", m.chainMedianMs, m.turnP99Ms);
    return m;
}

}  // namespace kestrel::bench
