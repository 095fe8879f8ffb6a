// kestrel-sim: a simulated controller board with a servo behind it, serving the
// servo link on a pseudo-terminal that appears as a port in a port folder.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/line_simulator.h"
#include "sim/pty_port.h"
#include "sim/sim_options.h"

using namespace kestrel::sim;

namespace {

// One line per write, so that lines from a busy simulator never mix.
void logLine(const std::string& line) {
    const std::string out = line + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, out.data(), out.size());
}

int signalDescriptor() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return ::signalfd(-1, &signals, SFD_CLOEXEC);
}

}  // namespace

int main(int argc, char* argv[]) {
    const auto parsed = parseSimOptions(std::vector<std::string>(argv, argv + argc), std::getenv("XDG_RUNTIME_DIR"));
    if (parsed.help) {
        std::fputs(kSimUsage, stdout);
        return 0;
    }
    if (parsed.version) {
        std::printf("kestrel-sim %s\n", KESTREL_VERSION);
        return 0;
    }
    if (parsed.error) {
        std::fprintf(stderr, "kestrel-sim: %s\n%s", parsed.error->c_str(), kSimUsage);
        return 2;
    }

    const int signals = signalDescriptor();
    if (signals < 0) {
        std::perror("kestrel-sim: signalfd");
        return 1;
    }
    // Wake-ups on the microsecond, for the paced line.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);

    try {
        PtyPort port(parsed.options.link);
        logLine("LINK " + port.linkPath() + " -> " + port.devicePath());
        LineSimulator simulator(parsed.options, port, logLine);
        simulator.run(signals);
        port.unplug();
        logLine("EXIT");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrel-sim: %s\n", error.what());
        return 1;
    }
    return 0;
}
