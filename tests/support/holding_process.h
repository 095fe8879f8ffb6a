#pragma once
// A process that has a serial device open, the way another program on the machine
// would, until the test ends it: locked (as brltty or ModemManager take a port) or
// plainly open (as `exec 3<>/dev/ttyUSB0` or a terminal program has it).

#include <sys/types.h>

#include <string>

namespace kestrel::support {

class HoldingProcess {
public:
    enum class Hold { Locked, Open };
    // A child called `name` that opens `path` (nothing when it is empty) and waits.
    // It keeps none of the test's descriptors but `keep` (a pseudo-terminal's master
    // side, for a process that plays the line's far end, as the simulator does).
    HoldingProcess(const std::string& name, const std::string& path, Hold hold = Hold::Locked, int keep = -1);
    ~HoldingProcess();
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

}  // namespace kestrel::support
