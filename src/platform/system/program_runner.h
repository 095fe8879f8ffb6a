#pragma once
// Running a system program and reading what it prints (udevadm, dbus-send), with a
// time limit: a program that hangs is ended, and one that prints without end is cut
// off, so a check never waits long or fills memory.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::platform::system {

struct ProgramOutput {
    int status = -1;     // the exit status; -1 when it did not exit by itself
    std::string output;  // what it printed on stdout (stderr is dropped)
};

class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Runs `argv` (argv[0] looked up in PATH); none when it cannot be started (not
    // installed) or does not end within its time.
    virtual std::optional<ProgramOutput> run(const std::vector<std::string>& argv) const = 0;
};

// The real one: posix_spawnp, stdin from /dev/null, stdout read through a pipe.
class PosixProgramRunner : public ProgramRunner {
public:
    explicit PosixProgramRunner(std::chrono::milliseconds limit = std::chrono::seconds(3)) : limit_(limit) {}
    std::optional<ProgramOutput> run(const std::vector<std::string>& argv) const override;

    // What is kept of a program's output.
    static constexpr std::size_t kMaxOutput = 256 * 1024;

private:
    std::chrono::milliseconds limit_;
};

}  // namespace kestrel::platform::system
