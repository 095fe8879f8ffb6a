// What a wake-up costs on this machine: a loop that does nothing but wait 10 ms at a
// time in poll(2), as an event loop does between timer ticks. bench/idle_gui.sh
// prints it beside the idle program's figures, to turn wake-ups into CPU.
// Usage: kestrel-wake-floor-bench [SECONDS] (default 20)

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char* argv[]) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
    constexpr int kTickMs = 10;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    long wakes = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        poll(nullptr, 0, kTickMs);
        ++wakes;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = processCpuSeconds() - cpuStart;
    std::printf("Wake-up floor, %.0f s: %.3f %% of a core for %.0f wake-ups/s, %.1f us CPU each\n", wall,
                100.0 * cpu / wall, static_cast<double>(wakes) / wall, cpu * 1e6 / static_cast<double>(wakes));
    return 0;
}
