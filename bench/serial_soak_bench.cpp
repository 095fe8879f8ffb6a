// Soak run of the receive path under a hostile line: Kestrel's real serial code (port,
// reader thread, block cutter, bounded main-thread inbox, receive handler, decoder)
// on a pseudo-terminal that this program feeds, for a set time, with a noise mix:
// valid replies, replies split over two writes and joined to the next, random bytes,
// long runs of FF, FE and 00, and 4 KB bursts. Every 20 s the main thread is held in
// a modal loop for 5 s, as while an alert is open. Prints resident memory at start
// and end, the largest inbox depth, bytes in, blocks judged, frames out, log volume,
// and the time from the end of the noise to the last frame out, against the goals.
// Usage: kestrel-soak-bench [SECONDS] [--flood]
//   --flood: write as fast as the pseudo-terminal takes it instead of at 115200 baud.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "noisy_line.h"
#include "app/app_delegate.h"
#include "platform/fakes/fakes.h"
#include "platform/services.h"
#include "platform/main_thread_gate.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "protocol/block_cutter.h"
#include "protocol/function.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

constexpr double kLineBytesPerSecond = 115200.0 / 10.0;
constexpr double kMemoryGoalMb = 5.0;
constexpr double kIdleGoalSeconds = 1.0;
constexpr auto kAlertEvery = std::chrono::seconds(20);
constexpr auto kAlertFor = std::chrono::seconds(5);
constexpr auto kTail = std::chrono::seconds(3);

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Counts what the program logs instead of printing it.
class CountingLog : public platform::Log {
public:
    void write(const std::string& line) override {
        std::lock_guard lock(mutex_);
        ++lines;
        bytes += line.size() + 1;
    }
    std::size_t lines = 0, bytes = 0;

private:
    std::mutex mutex_;
};

// Counts the blocks the receive handler judges, then hands them on to it.
class CountingDelegate : public platform::SerialPortDelegate {
public:
    explicit CountingDelegate(platform::SerialPortDelegate& next) : next_(next) {}
    void serialPortWasOpened(platform::SerialPort&) override { opened = true; }
    void serialPortWasClosed(platform::SerialPort& port) override { next_.serialPortWasClosed(port); }
    void serialPortWasRemovedFromSystem(platform::SerialPort& port) override {
        next_.serialPortWasRemovedFromSystem(port);
    }
    void serialPortDidReceiveData(platform::SerialPort& port, const Bytes& data) override {
        ++blocks;
        if (data.size() >= 1 && data[0] == protocol::kFrameStart) ++startingWithFF;
        next_.serialPortDidReceiveData(port, data);
    }
    void serialPortDidEncounterError(platform::SerialPort&, const platform::Message& error) override {
        std::fprintf(stderr, "serial error: %s\n", error.english.c_str());
    }
    bool opened = false;
    std::size_t blocks = 0, startingWithFF = 0;

private:
    platform::SerialPortDelegate& next_;
};

void spin(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    int durationSeconds = 60;
    bool flood = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--flood") == 0) flood = true;
        else durationSeconds = std::max(1, std::atoi(argv[i]));
    }

    std::string slave;
    const int master = openLine("kestrel-soak-bench", slave);
    if (master < 0) return 1;

    platform::resetServices();  // pauses and alerts answered at once
    auto log = std::make_shared<CountingLog>();
    platform::services().log = log;
    for (int item = 1; item <= 20; ++item)
        state::ObjectDictionaryArray.add(protocol::parameterItem(item)->fieldKey,
                                       std::make_shared<platform::fakes::InMemoryView>());
    for (const char* key : {"ConnectStatus", "RXcmd", "TXcmd", "NoticeMSGview", "errormsg"})
        state::ObjectDictionaryArray.add(key, std::make_shared<platform::fakes::InMemoryView>());
    state::limitFlag = "";
    state::CancelConnectFlag = "";
    protocol::FunctionCMD = std::make_shared<protocol::Function>();
    app::appdelegate = std::make_shared<app::AppDelegate>();

    auto executor = std::make_shared<platform::serial::QtMainThreadExecutor>();
    auto port = platform::serial::PosixSerialPort::create("usb-soak", slave, executor, protocol::blockCutterFactory());
    app::appdelegate->setSerialPort(port);
    CountingDelegate counting(*app::appdelegate);
    port->setDelegate(&counting);
    port->setBaudRate(protocol::kBaudRate);
    port->open();
    spin(std::chrono::milliseconds(100));
    if (!counting.opened) {
        std::fprintf(stderr, "kestrel-soak-bench: the port did not open\n");
        return 1;
    }
    spin(std::chrono::milliseconds(500));
    const double startMb = residentMiB();

    // The program's frames: drained and counted on their own thread.
    std::atomic<bool> noiseDone{false}, stop{false};
    std::atomic<std::size_t> bytesIn{0}, bytesOut{0};
    std::atomic<Clock::rep> noiseEnd{0}, lastFrameOut{0};
    std::thread drain([&] {
        std::uint8_t buffer[4096];
        while (!stop) {
            pollfd in{master, POLLIN, 0};
            if (::poll(&in, 1, 20) <= 0) continue;
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count <= 0) continue;
            bytesOut += static_cast<std::size_t>(count);
            lastFrameOut = Clock::now().time_since_epoch().count();
        }
    });
    std::thread writer([&] {
        NoiseMix mix;
        std::vector<Bytes> pieces;
        const auto end = Clock::now() + std::chrono::seconds(durationSeconds);
        const auto started = Clock::now();
        while (Clock::now() < end) {
            mix.next(pieces);
            for (const auto& piece : pieces) {
                if (!writeAll(master, piece)) break;
                bytesIn += piece.size();
                if (pieces.size() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!flood) {  // keep to the line's rate overall
                const auto due = started + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(bytesIn / kLineBytesPerSecond));
                std::this_thread::sleep_until(due);
            }
        }
        noiseEnd = Clock::now().time_since_epoch().count();
        noiseDone = true;
    });

    // The main loop runs the program; now and then a modal alert holds it.
    const auto soakStart = Clock::now();
    auto nextAlert = soakStart + kAlertEvery;
    while (!noiseDone) {
        if (Clock::now() >= nextAlert) {
            platform::MainThreadGate::BusyScope alert;
            spin(std::chrono::duration_cast<std::chrono::milliseconds>(kAlertFor));
            nextAlert += kAlertEvery;
            continue;
        }
        spin(std::chrono::milliseconds(100));
    }
    writer.join();
    spin(std::chrono::duration_cast<std::chrono::milliseconds>(kTail));
    stop = true;
    drain.join();
    const double endMb = residentMiB();

    const std::size_t framesOut = bytesOut / protocol::kCommandBlockSize;
    const double idleAfter =
        lastFrameOut > noiseEnd ? seconds(Clock::duration(lastFrameOut.load() - noiseEnd.load())) : 0.0;
    const bool memoryOk = endMb - startMb < kMemoryGoalMb;
    const bool framesOk = framesOut <= counting.blocks;
    const bool idleOk = idleAfter < kIdleGoalSeconds;

    std::printf("kestrel-soak-bench: %d s of noise%s, a modal alert for %lld s every %lld s\n", durationSeconds,
                flood ? " as fast as the pseudo-terminal takes it" : " at 115200 baud",
                static_cast<long long>(kAlertFor.count()), static_cast<long long>(kAlertEvery.count()));
    std::printf("  resident memory   %.1f MB -> %.1f MB (growth %.1f MB, goal < %.0f MB)  %s\n", startMb, endMb,
                endMb - startMb, kMemoryGoalMb, memoryOk ? "ok" : "MISSED");
    std::printf("  inbox depth       at most %zu blocks, %zu bytes (bound %zu blocks, %zu bytes)\n",
                port->deepestInbox(), port->deepestInboxBytes(), platform::serial::PosixSerialPort::kInboxMaxBlocks,
                platform::serial::PosixSerialPort::kInboxMaxBytes);
    std::printf("  bytes in          %zu (%.1f KB/s)\n", bytesIn.load(),
                static_cast<double>(bytesIn.load()) / 1024.0 / durationSeconds);
    std::printf("  bytes dropped     %zu (the main thread fell behind)\n", port->droppedBytes());
    std::printf("  blocks judged     %zu (%zu beginning with FF)\n", counting.blocks, counting.startingWithFF);
    std::printf("  frames out        %zu (goal: no more than blocks judged)  %s\n", framesOut,
                framesOk ? "ok" : "MISSED");
    std::printf("  log               %zu lines, %.1f MB\n", log->lines, static_cast<double>(log->bytes) / 1048576.0);
    std::printf("  idle after noise  last frame out %.3f s after the noise ended (goal < %.0f s)  %s\n", idleAfter,
                kIdleGoalSeconds, idleOk ? "ok" : "MISSED");
    port->closeQuietly();
    ::close(master);
    return memoryOk && framesOk && idleOk ? 0 : 1;
}
