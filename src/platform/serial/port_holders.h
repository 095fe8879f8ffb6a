#pragma once
// Who else has a serial device: the processes holding it open, and the two programs
// that most often take a USB serial adapter from under a user on Linux (brltty,
// which claims adapters it mistakes for braille displays, and ModemManager, which
// probes every new port for a modem). Read from /proc; a process whose descriptors we
// may not read (another user's) is only found by its name.

#include <optional>
#include <string>
#include <vector>

namespace kestrel::platform::serial {

struct PortHolder {
    long pid = 0;
    std::string name;  // the process's name (its comm, or its argv[0] without folders)
};

// The processes with `devicePath` (links resolved) open, as far as /proc shows them.
std::vector<PortHolder> processesHolding(const std::string& devicePath);

// A running process called `name`, if there is one.
std::optional<PortHolder> runningProcess(const std::string& name);

// Advice for a device that is busy, or gone, naming the cause when it can be found;
// empty when nothing more is known than the failure itself.
std::string busyDeviceAdvice(const std::string& devicePath);
std::string missingDeviceAdvice();

}  // namespace kestrel::platform::serial
