// test_guard COMMAND [ARG...]: runs one test so that every process it starts ends
// with it, however it ends: by itself, failed, out of time or killed.
//
// A test runner that gives up on a test kills the process it started (ctest kills
// the tree it sees at that moment; other runners kill that one process), so a test's
// own clean-up never runs, and its Xvfb, kestrel and kestrel-sim would stay. What a
// process tree or a process group misses, a child subreaper catches: a process whose
// parent ends is handed to the nearest subreaper above it instead of to init, so
// nothing a test starts can leave it (a daemon's double fork, setsid, a grandchild
// such as the kestrel-sim that `kestrel --simulate` starts). So:
//
//   runner -> test_guard: waits for the verdict and exits with the test's status
//             guard: a subreaper outside the runner's tree -> COMMAND -> ...
//
// The guard ends every process below it when the command has ended (whatever it left
// running is named on the output), when test_guard ends however it ends (the pipe it
// holds closes), or on SIGTERM, SIGINT or SIGHUP. It ends them as a user would: SIGTERM first, so that a
// test's exit trap still runs (its temporary folders go, Xvfb gives its display
// back), and SIGKILL for what is left after a grace time. It is not in the runner's
// tree, so that a runner killing the whole tree does not take it along first.
//
// The command's output passes through the guard: once the runner has stopped reading
// (after a time-out), a clean-up that writes is not killed by SIGPIPE half way.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// After the command has ended, what it started gets a moment to end by itself (a bus
// daemon that its session runner has just told to go) before it counts as left running.
constexpr auto kSettleTime = std::chrono::seconds(1);
constexpr auto kGraceTime = std::chrono::seconds(5);  // from SIGTERM to SIGKILL
constexpr int kGuardFailed = 125;                     // the guard itself could not work

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "test_guard: %s: %s\n", what, std::strerror(errno));
    std::_Exit(kGuardFailed);
}

// ---------------------------------------------------------------------------
// The processes below the guard, from /proc.

struct ProcessInfo {
    pid_t parent = 0;
    std::string name;
};

// The text of a small /proc file; empty when the process has gone meanwhile.
std::string procText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[1024];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
}

std::map<pid_t, ProcessInfo> allProcesses() {
    std::map<pid_t, ProcessInfo> processes;
    DIR* proc = ::opendir("/proc");
    if (!proc) return processes;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = procText("/proc/" + name + "/stat");
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        ProcessInfo info;
        if (!(rest >> state >> info.parent)) continue;
        info.name = stat.substr(open + 1, close - open - 1);
        processes[static_cast<pid_t>(std::stol(name))] = info;
    }
    ::closedir(proc);
    return processes;
}

// Every process below `root`, with its name.
std::map<pid_t, std::string> descendantsOf(pid_t root) {
    const auto processes = allProcesses();
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& [pid, info] : processes) children[info.parent].push_back(pid);
    std::map<pid_t, std::string> found;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        for (pid_t child : children[parent]) {
            if (found.emplace(child, processes.at(child).name).second) pending.push_back(child);
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// The guard.

class Guard {
public:
    Guard(int runnerAlive, int verdict) : runnerAlive_(runnerAlive), verdict_(verdict) {}

    [[noreturn]] void run(char** command);

private:
    void startCommand(char** command);
    void handleSignals();
    void reapChildren();
    void forward(pollfd& source, int target);
    void terminate(bool reportLeftovers);
    void advanceEnding();
    bool finished() const;

    // Running: the command runs. Settling: it has ended; what it started may still be
    // ending by itself. Terminating: SIGTERM went out; SIGKILL follows the grace time.
    enum class Phase { Running, Settling, Terminating };

    int runnerAlive_;  // read end; closes when test_guard is gone
    int verdict_;      // write end: the command's wait status for test_guard
    int signals_ = -1;
    void (*sigPipeBefore_)(int) = SIG_DFL;  // what the command gets
    pid_t command_ = -1;
    bool commandEnded_ = false;
    int commandStatus_ = 0;
    bool noChildren_ = false;
    Phase phase_ = Phase::Running;
    Clock::time_point phaseSince_;
    pollfd fds_[4] = {};          // the runner's pipe, signals, the command's stdout and stderr
};

void Guard::startCommand(char** command) {
    // One pipe when stdout and stderr are the same file (as under ctest): their lines
    // then keep their order.
    struct stat out {}, err {};
    const bool shared = ::fstat(1, &out) == 0 && ::fstat(2, &err) == 0 && out.st_dev == err.st_dev &&
                        out.st_ino == err.st_ino;
    int stdoutPipe[2], stderrPipe[2] = {-1, -1};
    if (::pipe2(stdoutPipe, O_CLOEXEC) != 0 || (!shared && ::pipe2(stderrPipe, O_CLOEXEC) != 0)) fail("pipe");
    command_ = ::fork();
    if (command_ < 0) fail("fork");
    if (command_ == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, sigPipeBefore_);
        ::dup2(stdoutPipe[1], 1);
        ::dup2(shared ? stdoutPipe[1] : stderrPipe[1], 2);
        ::execvp(command[0], command);
        std::fprintf(stderr, "test_guard: cannot run %s: %s\n", command[0], std::strerror(errno));
        std::_Exit(127);
    }
    ::close(stdoutPipe[1]);
    if (!shared) ::close(stderrPipe[1]);
    fds_[2] = {stdoutPipe[0], POLLIN, 0};
    fds_[3] = {shared ? -1 : stderrPipe[0], POLLIN, 0};
}

void Guard::run(char** command) {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) fail("PR_SET_CHILD_SUBREAPER");
    // Writes to a runner that no longer reads fail with EPIPE and are dropped.
    sigPipeBefore_ = ::signal(SIGPIPE, SIG_IGN);
    sigset_t watched;
    sigemptyset(&watched);
    for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, sig);
    ::sigprocmask(SIG_BLOCK, &watched, nullptr);
    signals_ = ::signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals_ < 0) fail("signalfd");
    startCommand(command);
    fds_[0] = {runnerAlive_, POLLIN, 0};
    fds_[1] = {signals_, POLLIN, 0};

    while (!finished()) {
        ::poll(fds_, 4, phase_ == Phase::Running ? -1 : 50);
        if (fds_[0].revents) {  // test_guard is gone: time limit, kill
            ::close(fds_[0].fd);
            fds_[0].fd = -1;
            terminate(false);
        }
        if (fds_[1].revents) handleSignals();
        forward(fds_[2], 1);
        forward(fds_[3], 2);
        reapChildren();
        advanceEnding();
    }
    if (fds_[0].fd >= 0) {  // test_guard still waits for the verdict
        [[maybe_unused]] auto written = ::write(verdict_, &commandStatus_, sizeof commandStatus_);
    }
    std::_Exit(0);
}

void Guard::handleSignals() {
    signalfd_siginfo info{};
    while (::read(signals_, &info, sizeof info) == sizeof info) {
        if (info.ssi_signo != SIGCHLD) terminate(false);
    }
}

void Guard::reapChildren() {
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid == 0) return;
        if (pid < 0) {
            noChildren_ = errno == ECHILD;
            return;
        }
        if (pid == command_) {
            commandEnded_ = true;
            commandStatus_ = status;
        }
    }
}

void Guard::forward(pollfd& source, int target) {
    if (source.fd < 0 || !source.revents) return;
    char buffer[4096];
    const ssize_t count = ::read(source.fd, buffer, sizeof buffer);
    if (count <= 0) {
        ::close(source.fd);
        source.fd = -1;
        return;
    }
    for (ssize_t done = 0; done < count;) {
        const ssize_t written = ::write(target, buffer + done, static_cast<std::size_t>(count - done));
        if (written <= 0) return;  // nobody reads any more: dropped
        done += written;
    }
}

// SIGTERM, once, to what runs now: what their clean-up starts afterwards (an exit
// trap's rm, kill and wait) is left to finish until the grace time is over.
void Guard::terminate(bool reportLeftovers) {
    if (phase_ == Phase::Terminating) return;
    phase_ = Phase::Terminating;
    phaseSince_ = Clock::now();
    const auto left = descendantsOf(::getpid());
    if (reportLeftovers && !left.empty()) {
        std::string names;
        for (const auto& [pid, name] : left) names += " " + name + " (" + std::to_string(pid) + ")";
        std::fprintf(stderr, "test_guard: the test left %zu processes running, ended now:%s\n", left.size(),
                     names.c_str());
    }
    for (const auto& [pid, name] : left) {
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGCONT);  // a stopped process acts on SIGTERM only once it runs
    }
}

void Guard::advanceEnding() {
    const auto since = Clock::now() - phaseSince_;
    if (phase_ == Phase::Running && commandEnded_) {
        phase_ = Phase::Settling;
        phaseSince_ = Clock::now();
    } else if (phase_ == Phase::Settling && since >= kSettleTime) {
        terminate(true);
    } else if (phase_ == Phase::Terminating && since >= kGraceTime) {
        for (const auto& [pid, name] : descendantsOf(::getpid())) ::kill(pid, SIGKILL);
    }
}

bool Guard::finished() const {
    // Below a subreaper, a process that is still alive keeps a chain of living
    // parents up to it: no child left means nothing left.
    return commandEnded_ && noChildren_ && fds_[2].fd < 0 && fds_[3].fd < 0;
}

// ---------------------------------------------------------------------------
// test_guard: starts the guard outside its own tree and reports its verdict.

[[noreturn]] void exitAs(int status) {
    if (WIFEXITED(status)) std::exit(WEXITSTATUS(status));
    // A test killed by a signal is reported as killed by it, as it would be unguarded.
    const int sig = WTERMSIG(status);
    ::signal(sig, SIG_DFL);
    ::kill(::getpid(), sig);
    std::exit(128 + sig);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: test_guard COMMAND [ARG...]\n");
        return 2;
    }
    int alive[2], verdict[2];
    if (::pipe2(alive, O_CLOEXEC) != 0 || ::pipe2(verdict, O_CLOEXEC) != 0) fail("pipe");
    const pid_t middle = ::fork();
    if (middle < 0) fail("fork");
    if (middle == 0) {
        // The guard's parent ends at once: the guard leaves test_guard's tree.
        if (::fork() == 0) {
            ::close(alive[1]);
            ::close(verdict[0]);
            Guard(alive[0], verdict[1]).run(argv + 1);
        }
        std::_Exit(0);
    }
    ::close(alive[0]);
    ::close(verdict[1]);
    ::waitpid(middle, nullptr, 0);
    int status = 0;
    ssize_t got = 0;
    do {
        got = ::read(verdict[0], &status, sizeof status);
    } while (got < 0 && errno == EINTR);
    if (got != sizeof status) {
        std::fprintf(stderr, "test_guard: the guard ended without a verdict\n");
        return kGuardFailed;
    }
    exitAs(status);
}
