#pragma once
// Starts kestrel-sim, the simulated controller board, with its port link in a private
// port folder, so that a user without a board sees the whole editor working. The
// simulator ends with Kestrel: it is stopped on the way out, and the kernel stops it
// too if Kestrel ends without its clean-up (a crash, a kill).

#include <string>
#include <sys/types.h>

namespace kestrel::app {

class SimulatorLauncher {
public:
    // `simulator`: path of the kestrel-sim program.
    explicit SimulatorLauncher(std::string simulator);
    ~SimulatorLauncher();
    SimulatorLauncher(const SimulatorLauncher&) = delete;
    SimulatorLauncher& operator=(const SimulatorLauncher&) = delete;

    // Starts the simulator and waits (up to `timeoutSeconds`) for its port link to
    // appear. Returns false, with `error()` saying why, when it cannot be started.
    bool start(double timeoutSeconds = 5.0);

    // Stops the simulator (SIGTERM, so that it removes its link) and removes the folder.
    void stop();

    const std::string& portFolder() const { return folder_; }
    // Where the simulator writes the frames it receives and sends.
    const std::string& logFile() const { return logFile_; }
    const std::string& error() const { return error_; }

    // The kestrel-sim next to the running program.
    static std::string besideThisProgram();

private:
    std::string simulator_;
    std::string folder_;
    std::string logFile_;
    std::string error_;
    pid_t pid_ = -1;
};

}  // namespace kestrel::app
