#pragma once
// What every benchmark shares: the figures (durations in ms, percentiles, resident
// memory, process CPU time). The services a benchmark does not measure are the
// platform's quiet stand-ins (platform::resetServices()), which keep nothing, so they
// do not grow with a long run.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

inline double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// Starts `argv` (a path first) as a child process, its output thrown away when `quiet`;
// `inChild` runs in the child just before it starts the program (to set its
// environment). Returns the child's process id.
inline pid_t spawn(const std::vector<std::string>& argv, bool quiet, const std::function<void()>& inChild = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) {
            std::FILE* null = std::fopen("/dev/null", "w");
            ::dup2(fileno(null), 1);
            ::dup2(fileno(null), 2);
        }
        if (inChild) inChild();
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for a child to end; its exit status, -1 when a signal ended it.
inline int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// kestrel-sim pacing the line like a 115200 baud wire (--wire-time), its port linked
// in a folder of its own, for the benchmarks without an event loop (chain_timing.h
// starts it as a QProcess). It is stopped and the folder removed when this goes.
class WireTimeSimulator {
public:
    explicit WireTimeSimulator(const char* program) {
        char folder[] = "/tmp/kestrel-bench-sim.XXXXXX";
        if (!::mkdtemp(folder)) return;
        folder_ = folder;
        link_ = folder_ + "/usb-bench";
        pid_ = spawn({program, "--wire-time", "--link", link_}, true);
        for (int i = 0; i < 500 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~WireTimeSimulator() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            waitFor(pid_);
        }
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    WireTimeSimulator(const WireTimeSimulator&) = delete;
    WireTimeSimulator& operator=(const WireTimeSimulator&) = delete;

    // Whether its port is there to be opened.
    bool ready() const { return !link_.empty() && std::filesystem::exists(link_); }
    const std::string& link() const { return link_; }

private:
    std::string folder_, link_;
    pid_t pid_ = -1;
};

// This process's resident memory now, in MiB.
inline double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// CPU time (user and system, every thread) this process has used so far, in ms.
inline double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto total = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return total(usage.ru_utime) + total(usage.ru_stime);
}

// What one thread of this process has used so far, from /proc: CPU time (the
// scheduler's own count, in ns) and wake-ups (the times it slept and was woken).
struct ThreadUse {
    std::string name;
    double cpuSeconds = 0;
    long wakeUps = 0;
};

inline std::map<int, ThreadUse> threadUse() {
    std::map<int, ThreadUse> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        ThreadUse use;
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, use.name);
        std::ifstream schedstat(task.path() / "schedstat");
        double runNs = 0;
        if (schedstat >> runNs) use.cpuSeconds = runNs / 1e9;
        std::ifstream status(task.path() / "status");
        for (std::string key; status >> key;) {
            if (key == "voluntary_ctxt_switches:") status >> use.wakeUps;
        }
        threads[std::stoi(task.path().filename().string())] = use;
    }
    return threads;
}

// CPU time of every thread of this process so far, in seconds.
inline double processCpuSeconds() {
    double total = 0;
    for (const auto& [tid, use] : threadUse()) total += use.cpuSeconds;
    return total;
}

// The main thread's wake-ups so far.
inline long mainThreadWakeUps() { return threadUse()[getpid()].wakeUps; }

// Prints, per thread that ran between `before` and `after` (`seconds` apart), its
// share of a core, its wake-ups a second and the CPU each cost; threads of one name
// (a pool's) are summed. The main thread is the one whose number is the process's.
inline void printThreadUse(const std::map<int, ThreadUse>& before, const std::map<int, ThreadUse>& after,
                           double seconds) {
    std::map<std::string, ThreadUse> byName;
    for (const auto& [tid, now] : after) {
        const auto then = before.find(tid);
        ThreadUse& sum = byName[tid == getpid() ? "main thread" : now.name];
        sum.cpuSeconds += now.cpuSeconds - (then != before.end() ? then->second.cpuSeconds : 0);
        sum.wakeUps += now.wakeUps - (then != before.end() ? then->second.wakeUps : 0);
    }
    for (const auto& [name, use] : byName) {
        if (use.wakeUps == 0 && use.cpuSeconds == 0) continue;
        std::printf("    %-16s %5.2f %% of a core, %6.0f wake-ups/s, %6.1f us CPU each\n", name.c_str(),
                    100.0 * use.cpuSeconds / seconds, static_cast<double>(use.wakeUps) / seconds,
                    use.wakeUps > 0 ? use.cpuSeconds * 1e6 / static_cast<double>(use.wakeUps) : 0.0);
    }
}

}  // namespace kestrel::bench
