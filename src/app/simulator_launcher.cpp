/*
 * Runs the simulator as a child process and waits until its port link exists. start() makes a
 * fresh private folder, forks, and polls for the link while watching for an early exit; stop()
 * ends the child, reaps it and deletes the folder. Both work on the same two values: a process id
 * above zero means there is a child to stop, a non-empty path means there is a folder to remove.
 * The destructor goes through stop() as well.
 */
#include "app/simulator_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace kestrel::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLinkName = "usb-kestrel-sim";

std::string runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = (runtime && *runtime) ? runtime : fs::temp_directory_path().string();
    base += "/kestrel";
    std::error_code ignored;
    // A failure is not reported here; without the folder, mkdtemp() in start() fails and gives the
    // reason.
    fs::create_directories(base, ignored);
    ::chmod(base.c_str(), 0700);
    return base;
}

// Folders of earlier runs that ended without their clean-up (a crash, a kill): their
// simulator removed its link, and an empty folder is all that is left. A folder that still holds a link belongs to a running simulator and
// stays (rmdir removes empty folders only).
void removeEmptyFoldersOfEarlierRuns(const std::string& base) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(base, error)) {
        // rfind() from position 0 is a test for the prefix; kestrel-sim.log, in the same folder,
        // does not match it.
        if (entry.path().filename().string().rfind("sim-", 0) == 0) ::rmdir(entry.path().c_str());
    }
}

}  // namespace

SimulatorLauncher::SimulatorLauncher(std::string simulator) : simulator_(std::move(simulator)) {}

SimulatorLauncher::~SimulatorLauncher() { stop(); }

std::string SimulatorLauncher::besideThisProgram() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("kestrel-sim") : (exe.parent_path() / "kestrel-sim").string();
}

bool SimulatorLauncher::start(double timeoutSeconds) {
    if (::access(simulator_.c_str(), X_OK) != 0) {
        error_ = "the simulator " + simulator_ + " cannot be run: " + std::strerror(errno);
        return false;
    }
    removeEmptyFoldersOfEarlierRuns(runtimeFolder());
    std::string pattern = runtimeFolder() + "/sim-XXXXXX";
    // mkdtemp() writes the final name over the X's, so it needs a writable copy that ends in a
    // null character.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        error_ = std::string("no private port folder: ") + std::strerror(errno);
        return false;
    }
    folder_ = buffer.data();
    const std::string link = folder_ + "/" + kLinkName;
    logFile_ = runtimeFolder() + "/kestrel-sim.log";
    const int logFd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        error_ = std::string("cannot start the simulator: ") + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        // In the child: end with the parent, whatever way it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Had the parent ended before prctl() took effect, no signal would come; a changed parent
        // id shows that case.
        if (::getppid() != parent) ::_exit(0);
        // The copy made by dup2() has no close-on-exec flag, so the log stays open as stderr after
        // execl() while logFd itself is closed.
        if (logFd >= 0) ::dup2(logFd, STDERR_FILENO);
        ::execl(simulator_.c_str(), simulator_.c_str(), "--link", link.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }

    if (logFd >= 0) ::close(logFd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::error_code ignored;
    while (std::chrono::steady_clock::now() < deadline) {
        // exists() follows the link, so a link whose target is not there yet does not count.
        if (fs::exists(link, ignored)) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped and its id may be used again; -1 keeps stop() from
            // signalling another process. A failed execl() ends up here too, through exit code
            // 127.
            pid_ = -1;
            error_ = "the simulator ended before its port appeared";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "the simulator's port did not appear in time";
    stop();
    return false;
}

void SimulatorLauncher::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // 100 turns of 20 ms give the simulator about two seconds. Once it is reaped in this loop,
        // the check below gets -1 and not 0, and no SIGKILL is sent.
        for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        folder_.clear();
    }
}

}  // namespace kestrel::app
