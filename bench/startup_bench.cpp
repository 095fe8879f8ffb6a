// Start-up of Kestrel beside the plainest Qt Widgets window (kestrel-plain-window, a
// label), on the X display in DISPLAY: each run starts one program and takes the time
// from just before its start to its first frame going to the X server (noted by
// the first-frame probe loaded with LD_PRELOAD), then ends it. The two programs take
// turns, RUNS runs each after one unmeasured run of each (which warms the disk cache
// and leaves Kestrel's settings as a user's are after the first start). Prints both
// medians and their ratio against the goal (Kestrel <= 1.5 x), and the plain window's
// resident memory once idle, which bench/startup_gui.sh sets beside Kestrel's.
// Usage: kestrel-startup-bench [RUNS] [PORT_DIR]   (20 runs; Kestrel is started with
//        --port-dir PORT_DIR, an empty folder of its own by default)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

using namespace kestrel::bench;
namespace fs = std::filesystem;

namespace {

struct Started {
    pid_t pid = -1;
    double firstFrameMs = -1;
};

double monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Starts `argv` with the probe and waits (at most 30 s) for its first frame.
Started startAndWaitForFirstFrame(const std::vector<std::string>& argv, const fs::path& out) {
    fs::remove(out);
    const std::string t0 = std::to_string(static_cast<long long>(monotonicNs()));
    Started started;
    started.pid = spawn(argv, true, [&] {
        ::setenv("LD_PRELOAD", KESTREL_PROBE_PATH, 1);
        ::setenv("KESTREL_PROBE_T0_NS", t0.c_str(), 1);
        ::setenv("KESTREL_PROBE_OUT", out.c_str(), 1);
    });
    for (int i = 0; i < 30'000; ++i) {
        std::ifstream file(out);
        if (double value = 0; file >> value) {
            started.firstFrameMs = value;
            break;
        }
        if (::waitpid(started.pid, nullptr, WNOHANG) == started.pid) {
            started.pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return started;
}

double residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6);
    }
    return 0;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "kestrel-startup-bench: needs an X display (bench/startup_gui.sh starts one)\n");
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    char folder[] = "/tmp/kestrel-startup-bench.XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const fs::path root(folder);
    const std::string portDir = argc > 2 ? argv[2] : (root / "ports").string();
    fs::create_directories(root / "ports");
    const fs::path out = root / "first-frame";
    const std::vector<std::string> kestrelArgs = {KESTREL_PATH, "--port-dir", portDir, "--lang", "en"};
    const std::vector<std::string> plainArgs = {KESTREL_PLAIN_WINDOW_PATH};

    std::vector<double> kestrelMs, plainMs;
    double plainResidentKiB = 0;
    for (int run = -1; run < runs; ++run) {
        for (const auto* program : {&kestrelArgs, &plainArgs}) {
            const Started started = startAndWaitForFirstFrame(*program, out);
            if (started.firstFrameMs < 0) {
                std::fprintf(stderr, "kestrel-startup-bench: %s showed no frame\n", (*program)[0].c_str());
                end(started.pid);
                fs::remove_all(root);
                return 1;
            }
            if (run >= 0) (program == &kestrelArgs ? kestrelMs : plainMs).push_back(started.firstFrameMs);
            if (run == 0 && program == &plainArgs) {
                std::this_thread::sleep_for(std::chrono::seconds(2));  // idle, as bench/startup_gui.sh measures Kestrel
                plainResidentKiB = residentKiB(started.pid);
            }
            end(started.pid);
        }
    }
    fs::remove_all(root);

    const double kestrel = median(kestrelMs), plain = median(plainMs);
    std::printf("Start-up to the first frame on %s, %d runs each, taking turns\n", std::getenv("DISPLAY"), runs);
    std::printf("  Kestrel's main window: median %.1f ms (p90 %.1f)\n", kestrel, percentile(kestrelMs, 0.9));
    std::printf("  plain window (a label): median %.1f ms (p90 %.1f)\n", plain, percentile(plainMs, 0.9));
    std::printf("  Kestrel / plain window: %.2f x (goal <= 1.5: %s)\n", kestrel / plain,
                kestrel / plain <= 1.5 ? "met" : "NOT met");
    std::printf("  plain window's resident memory, idle: %.1f MiB\n", plainResidentKiB / 1024);
    std::printf("figures kestrel_ms=%.3f plain_ms=%.3f plain_rss_kib=%.0f\n", kestrel, plain, plainResidentKiB);
    return 0;
}
