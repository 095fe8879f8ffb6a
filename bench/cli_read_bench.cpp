// kestrel-cli's `read` of all twenty items against kestrel-sim pacing the line like
// a 115200 baud wire, through the CLI's own client (serial port, reader thread,
// block cutter, its small main loop). Prints the time of the twenty reads (first
// read frame out to the last reply taken in) and its ratio to the physical limit of
// the line (20 x (50 + 7) bytes x 10 bits at 115200 baud = 98.96 ms), and the wall
// time of whole `kestrel-cli read` runs (start, open, detect, read, print, exit).
// Usage: kestrel-cli-bench [RUNS]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cli/servo_client.h"
#include "cli/servo_link.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

constexpr double kLineLimitMs = 20.0 * (50 + 7) * 10 / 115200.0 * 1000.0;  // 98.96 ms

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const WireTimeSimulator sim(KESTREL_SIM_PATH);
    if (!sim.ready()) {
        std::fprintf(stderr, "kestrel-cli-bench: kestrel-sim did not start\n");
        return 1;
    }
    const std::string& link = sim.link();

    std::vector<double> reads;
    {
        cli::ServoLink servoLink("usb-bench", link, std::chrono::milliseconds(1000));
        cli::ServoClient servo(servoLink, std::chrono::milliseconds(0));
        servo.requireOneServo();
        std::vector<int> items;
        for (int n = 1; n <= 20; ++n) items.push_back(n);
        for (int i = 0; i < runs; ++i) {
            const auto start = Clock::now();
            servo.readItems(items);
            reads.push_back(ms(Clock::now() - start));
        }
    }

    std::vector<double> whole;
    for (int i = 0; i < std::max(3, runs / 10); ++i) {
        const auto start = Clock::now();
        const int status = waitFor(spawn({KESTREL_CLI_PATH, "--port", link, "read"}, true));
        whole.push_back(ms(Clock::now() - start));
        if (status != 0) std::fprintf(stderr, "kestrel-cli read exited with %d\n", status);
    }

    const double best = *std::min_element(reads.begin(), reads.end());
    std::printf("read of items 1..20, %d runs against kestrel-sim --wire-time\n", runs);
    std::printf("  twenty reads: median %.2f ms, best %.2f ms; line limit %.2f ms; ratio %.3f (median), %.3f (best)\n",
                median(reads), best, kLineLimitMs, median(reads) / kLineLimitMs, best / kLineLimitMs);
    std::printf("  whole kestrel-cli read (start to exit), %zu runs: median %.2f ms\n", whole.size(), median(whole));
    // For bench/chains_side_by_side.sh.
    std::printf("figures chain_ms=%.3f\n", median(reads));
    return 0;
}
