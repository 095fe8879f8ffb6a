// The floor under the read-chain benchmarks: the same chain of reads of items 1 to 20
// against kestrel-sim --wire-time, by the plainest client there is (no program code:
// write the 50-byte frame, block in poll() and read() until the 7-byte reply is in,
// write the next). What it measures above the line limit (20 x (50 + 7) bytes x
// 10 bits at 115200 baud = 98.96 ms) belongs to the simulator's pacing and the
// pseudo-terminal, not to the program's reader; kestrel-serial-bench's distance above
// this floor is the program's. Prints the chain's median and p99 as ratios to the
// line limit, and how late the simulator's replies are: from the moment the command's
// last byte would have crossed a real line, plus the reply's own line time, to the
// reply's last byte read here.
// Usage: kestrel-line-floor-bench [CHAINS]

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

using namespace kestrel::bench;

namespace {

constexpr int kFrameBytes = 50;  // every command goes out as the whole 50-byte buffer
constexpr int kReplyBytes = 7;
constexpr double kByteMs = 10 * 1000.0 / 115200;
constexpr double kLineLimitMs = 20 * (kFrameBytes + kReplyBytes) * kByteMs;

int openRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios line{};
    ::tcgetattr(fd, &line);
    ::cfmakeraw(&line);
    ::cfsetspeed(&line, B115200);
    ::tcsetattr(fd, TCSANOW, &line);
    return fd;
}

// Writes one command frame and reads its reply; false when no reply came in time.
bool exchange(int fd, std::uint8_t code, std::uint8_t item, int replyBytes) {
    std::array<std::uint8_t, kFrameBytes> frame{};
    const bool withItem = code == 0x91;
    frame[0] = 0xFF;
    frame[1] = withItem ? 5 : 4;
    frame[2] = code;
    frame[withItem ? 4 : 3] = 0xFE;
    if (withItem) frame[3] = item;
    if (::write(fd, frame.data(), frame.size()) != kFrameBytes) return false;
    int have = 0;
    std::uint8_t buffer[64];
    while (have < replyBytes) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) return false;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) return false;
        have += static_cast<int>(count);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int chains = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const WireTimeSimulator sim(KESTREL_SIM_PATH);
    const int fd = sim.ready() ? openRaw(sim.link()) : -1;
    bool ok = fd >= 0 && exchange(fd, 0x90, 0, 5);  // detection first, as the program does

    std::vector<double> chainMs, lateMs;
    for (int chain = 0; ok && chain < chains; ++chain) {
        const auto start = Clock::now();
        for (int item = 1; ok && item <= 20; ++item) {
            const auto sent = Clock::now();
            ok = exchange(fd, 0x91, static_cast<std::uint8_t>(item), kReplyBytes);
            lateMs.push_back(ms(Clock::now() - sent) - (kFrameBytes + kReplyBytes) * kByteMs);
        }
        chainMs.push_back(ms(Clock::now() - start));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fd >= 0) ::close(fd);
    if (!ok) {
        std::fprintf(stderr, "kestrel-line-floor-bench: the simulator did not answer\n");
        return 1;
    }
    std::printf("Line floor: %d read chains of items 1..20 by a plain poll/read client against kestrel-sim --wire-time\n",
                chains);
    std::printf("  chain median %.3f x, p99 %.3f x the line limit (%.2f ms)\n", median(chainMs) / kLineLimitMs,
                percentile(chainMs, 0.99) / kLineLimitMs, kLineLimitMs);
    std::printf("  each reply later than the line allows: median %.3f ms, p99 %.3f ms\n", median(lateMs),
                percentile(lateMs, 0.99));
    std::printf("figures chain_ms=%.3f\n", median(chainMs));
    return 0;
}
