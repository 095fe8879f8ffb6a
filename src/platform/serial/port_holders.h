#pragma once
// Who holds a serial device: when a port cannot be opened because it is busy, the
// user is told which program has it, as far as /proc shows it (the descriptors of
// processes that run as another user, root included, cannot be read), and which
// programs are known to grab USB serial adapters.

#include <string>
#include <vector>

namespace kestrel::platform::serial {

struct PortHolder {
    int pid = 0;
    std::string program;  // the process's command name (/proc/PID/comm)
    bool operator==(const PortHolder&) const = default;
};

// The processes, other than `selfPid`, with a descriptor open on `devicePath`, by
// pid. `procRoot` is /proc except in tests.
std::vector<PortHolder> programsHolding(const std::string& devicePath, const std::string& procRoot, int selfPid);

// The message for a busy device: who holds it, when known, and what usually does.
std::string busyMessage(const std::string& devicePath, const std::vector<PortHolder>& holders);

}  // namespace kestrel::platform::serial
