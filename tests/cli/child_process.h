#pragma once
// Running kestrel-cli and kestrel-sim as child processes from plain C++ tests.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kestrel::test {

struct CliRun {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// Runs kestrel-cli with `args` (and `input` on its stdin) and waits for it to end,
// killing it after `limit`.
CliRun runCli(const std::vector<std::string>& args, const std::string& input = "",
              std::chrono::milliseconds limit = std::chrono::seconds(30));

// A shell command line run with `sh -c`, the same way.
CliRun runShell(const std::string& script, const std::string& input = "",
                std::chrono::milliseconds limit = std::chrono::seconds(60));

// A private folder that is removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// kestrel-sim on a pseudo-terminal, linked as `link`, its log kept in a file.
class Simulator {
public:
    Simulator(const std::string& link, const std::vector<std::string>& options = {});
    ~Simulator();
    bool started() const { return started_; }
    const std::string& link() const { return link_; }
    // The frame log so far ("RX ff 04 90 fe", "TX ...").
    std::string log() const;
    // Ends it (SIGTERM) and waits.
    void stop();

private:
    std::string link_;
    std::string logPath_;
    pid_t pid_ = -1;
    bool started_ = false;
};

// The master side of a pseudo-terminal that nobody answers on.
class SilentPty {
public:
    SilentPty();
    ~SilentPty();
    const std::string& slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    std::string slavePath_;
};

}  // namespace kestrel::test
