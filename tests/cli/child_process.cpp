/*
 * Starts programs with fork and execv in two ways. A one-shot run hands the child its input,
 * gathers stdout and stderr through pipes until both close or the time limit passes, then collects
 * the exit status. The simulator runs in the background instead, its stderr going to a log file
 * that can be read meanwhile, until stop() or the destructor ends it. Temporary folders and
 * pseudo-terminals belong to objects that release them on destruction.
 */
#include "cli/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kestrel::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

CliRun runProgram(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds limit) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes on 0, 1 and
    // 2 do not inherit the flag and stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    [[maybe_unused]] auto written = ::write(in[1], input.data(), input.size());
    ::close(in[1]);

    CliRun run;
    const auto deadline = Clock::now() + limit;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && Clock::now() < deadline) {
        // Waits 100 ms at most, so the deadline is checked even while the child prints nothing.
        if (::poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN; the read then returns 0, which is
            // how the end is noticed.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(count));
            } else {
                ::close(fds[i].fd);
                // poll() skips negative descriptors, so index 0 stays stdout and 1 stays stderr
                // after one closes.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) ::close(fd.fd);
    }
    int status = 0;
    // A stream still open here means the deadline passed. The kill lets waitpid return, and the
    // signal death becomes status -1.
    if (open > 0) ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

CliRun runCli(const std::vector<std::string>& args, const std::string& input, std::chrono::milliseconds limit) {
    std::vector<std::string> argv{KESTREL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, input, limit);
}

CliRun runShell(const std::string& script, const std::string& input, std::chrono::milliseconds limit) {
    return runProgram({"/bin/sh", "-c", script}, input, limit);
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kestrel-cli-test.XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure path_ stays empty and the destructor removes
    // nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
}

Simulator::Simulator(const std::string& link, const std::vector<std::string>& options)
    : link_(link), logPath_(link + ".log") {
    pid_ = ::fork();
    if (pid_ == 0) {
        const int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(log, 2);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        std::vector<std::string> argv{KESTREL_SIM_PATH, "--link", link_};
        argv.insert(argv.end(), options.begin(), options.end());
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    // The link appearing is the sign that the simulator is up; after 10 s without it started()
    // stays false.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::error_code error;
    while (Clock::now() < deadline && !fs::exists(link_, error)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    started_ = fs::exists(link_, error);
}

Simulator::~Simulator() { stop(); }

void Simulator::stop() {
    // Makes a second call harmless, as when the destructor follows an explicit stop(). Without it
    // kill(-1) would signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string Simulator::log() const {
    std::ifstream in(logPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

SilentPty::SilentPty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slavePath_ = ::ptsname(master_);
}

SilentPty::~SilentPty() {
    if (master_ >= 0) ::close(master_);
}

}  // namespace kestrel::test
