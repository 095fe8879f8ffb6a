/*
 * Starts a program with its stdout on a pipe, collects what it prints until end of file or the
 * deadline, then reaps it. run() must close its own write end before readUntilClosed(), and each
 * started child goes through waitFor(), also after a kill, so that no zombie stays behind.
 */
#include "platform/system/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kestrel::platform::system {

namespace {

using Clock = std::chrono::steady_clock;

// Both ends close on exec; the child gets the write end as its stdout.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        closeWrite();
        if (read >= 0) ::close(read);
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        // Marks the end as closed, so the destructor does not close a descriptor number that may
        // since have been reused.
        write = -1;
    }
};

// Reads what the child prints until it closes its stdout or `deadline` passes.
// False when the time ran out.
bool readUntilClosed(int fd, std::string& output, Clock::time_point deadline) {
    char buffer[4096];
    for (;;) {
        // Worked out anew on each round, so that neither signals nor a steady trickle of output
        // extends the deadline. Less than a whole millisecond left counts as time run out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return false;
        if (ready < 0) return true;  // nothing more can be read
        // poll also wakes when the writer hangs up; the read then returns 0, which marks the end
        // of the output.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        // With 262,000 bytes kept, room is 144, so a read of 4096 adds 144 bytes. Later reads add
        // nothing but go on, since a full pipe would block the child.
        const auto room = PosixProgramRunner::kMaxOutput - std::min(output.size(), PosixProgramRunner::kMaxOutput);
        output.append(buffer, std::min(static_cast<std::size_t>(got), room));
    }
}

// Gives the exit code, or -1 when a signal ended the child or waiting failed.
int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<ProgramOutput> PosixProgramRunner::run(const std::vector<std::string>& argv) const {
    if (argv.empty()) return std::nullopt;
    Pipe out;
    if (out.read < 0) return std::nullopt;
    // The pointers refer to the strings in argv, which must outlive the spawn call; the list has
    // to end with a null pointer.
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // Both pipe ends close on exec, but the copy that dup2 makes on stdout does not carry that
    // flag and stays open in the program.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read would never see end of file, even after the
    // child had exited.
    out.closeWrite();
    if (spawned != 0) return std::nullopt;

    ProgramOutput result;
    if (!readUntilClosed(out.read, result.output, Clock::now() + limit_)) {
        ::kill(pid, SIGKILL);
        waitFor(pid);
        return std::nullopt;
    }
    result.status = waitFor(pid);
    // posix_spawnp reports a program that is not there through the child's exit.
    if (result.status == 127 && result.output.empty()) return std::nullopt;
    return result;
}

}  // namespace kestrel::platform::system
