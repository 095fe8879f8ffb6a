// The serial reader on a line that carries each frame byte by byte at 115200 baud (as
// kestrel-sim --wire-time does): a pacer thread writes 7-byte replies to a
// pseudo-terminal one byte per byte time, the reader thread of the program's serial
// code reads the other end. Prints how long after a reply's last byte the reader hands
// it over and how often the reader thread wakes per reply: the two sides of any change
// to how the reader sleeps. Run the binaries of two builds one after the other to
// compare their readers; medians over many replies say more than a read chain's time.
//   build/bin/kestrel-reader-latency-bench [REPLIES] (default 2000)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/serial/port_reader.h"
#include "platform/serial/serial_device.h"
#include "protocol/block_cutter.h"
#include "protocol/mcu_contract.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

int main(int argc, char* argv[]) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::fprintf(stderr, "kestrel-reader-latency-bench: no pseudo-terminal\n");
        return 1;
    }
    auto opened = platform::serial::openSerialDevice(::ptsname(master), protocol::kBaudRate);
    auto* device = std::get_if<platform::serial::DeviceHandle>(&opened);
    if (!device) {
        std::fprintf(stderr, "kestrel-reader-latency-bench: the pseudo-terminal did not open\n");
        return 1;
    }

    std::mutex mutex;
    std::vector<Clock::time_point> handedOver;
    std::atomic<int> delivered{0};
    platform::serial::ReaderCallbacks callbacks;
    callbacks.block = [&](platform::serial::Block, Clock::time_point readAt, bool) {
        const std::lock_guard lock(mutex);
        handedOver.push_back(readAt);
        ++delivered;
    };
    callbacks.gone = [] {};
    callbacks.failed = [](platform::serial::ReadFailure) {};
    platform::serial::PortReader reader(device->fd(), std::make_unique<protocol::BlockCutter>(), callbacks,
                                        protocol::kBaudRate);

    auto readerWakeUps = [] {
        for (const auto& [tid, use] : bench::threadUse())
            if (use.name == "serial reader") return use.wakeUps;
        return 0L;
    };
    const long wakeUpsBefore = readerWakeUps();
    const std::uint8_t reply[] = {0xFF, 0x07, protocol::command::ReadSetting, 0x03, 0x00, 0x2A, 0xFE};
    const auto byteTime = std::chrono::nanoseconds(1'000'000'000LL * 10 / protocol::kBaudRate);
    std::vector<Clock::time_point> lastByte;
    for (int frame = 0; frame < frames; ++frame) {
        auto due = Clock::now();
        for (const std::uint8_t byte : reply) {
            due += byteTime;
            std::this_thread::sleep_until(due);
            [[maybe_unused]] const auto written = ::write(master, &byte, 1);
        }
        lastByte.push_back(Clock::now());
        const auto giveUp = Clock::now() + std::chrono::seconds(1);
        while (delivered.load() <= frame && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::microseconds(50));
        // The gap between replies of a read chain: the request's time on the line.
        std::this_thread::sleep_for(byteTime * protocol::kCommandBlockSize);
    }
    const long wakeUps = readerWakeUps() - wakeUpsBefore;
    reader.stop();
    ::close(master);
    if (delivered.load() != frames) {
        std::fprintf(stderr, "kestrel-reader-latency-bench: %d of %d frames arrived\n", delivered.load(), frames);
        return 1;
    }
    std::vector<double> lateUs;
    for (int frame = 0; frame < frames; ++frame)
        lateUs.push_back(std::chrono::duration<double, std::micro>(handedOver[frame] - lastByte[frame]).count());
    std::printf("Reader: %d replies of 7 bytes paced at 115200 baud on a pseudo-terminal\n", frames);
    std::printf("  handed over after the last byte: median %.1f us, p90 %.1f us, p99 %.1f us (a byte takes %.1f us)\n",
                bench::median(lateUs), bench::percentile(lateUs, 0.9), bench::percentile(lateUs, 0.99),
                std::chrono::duration<double, std::micro>(byteTime).count());
    std::printf("  reader wake-ups per reply: %.2f\n", static_cast<double>(wakeUps) / frames);
    std::printf("figures late_us=%.1f wakeups_per_reply=%.2f\n", bench::median(lateUs),
                static_cast<double>(wakeUps) / frames);
}
