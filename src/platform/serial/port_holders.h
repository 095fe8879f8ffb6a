#pragma once
// Who holds a serial device: when a port cannot be opened because it is busy, or the
// controller behind it does not answer while another program has it open (and may be
// reading the replies), the user is told which program it is, as far as /proc shows
// it (the descriptors of processes that run as another user, root included, cannot
// be read), and what to do about the two programs that most often take a USB serial
// adapter on Linux: brltty, which claims adapters it takes for braille displays (and
// makes their ports vanish), and ModemManager, which probes every new port for a
// modem. Those two run as system users: when their descriptors cannot be read they
// cannot be ruled out, and are named as possible holders.

#include <optional>
#include <string>
#include <vector>

#include "platform/message.h"

namespace kestrel::platform::serial {

struct PortHolder {
    int pid = 0;
    std::string program;  // the process's command name (/proc/PID/comm)
    bool operator==(const PortHolder&) const = default;
};

// "minicom (pid 812)".
Message describeHolder(const PortHolder& holder);

// The processes with a descriptor open on `devicePath`, by pid, other than `selfPid`
// and, for a pseudo-terminal, the process at its far end (the one holding its master
// side, as the simulator does: it is the line, not a rival reader). `procRoot` is
// /proc except in tests.
std::vector<PortHolder> programsHolding(const std::string& devicePath, const std::string& procRoot, int selfPid);

// A running process, other than `selfPid`, called `program`: by its command name or
// by the name it was started under (argv[0] without folders), so a renamed process is
// found either way. Reported under `program`.
std::optional<PortHolder> runningProgram(const std::string& program, const std::string& procRoot, int selfPid);

// The message for a busy device: who holds it, when known, and what to do.
Message busyMessage(const std::string& devicePath, const std::vector<PortHolder>& holders,
                    const std::string& procRoot = "/proc", int selfPid = 0);

// The message for a device that is not there, with the brltty advice while it runs.
Message missingMessage(const std::string& devicePath, const std::string& procRoot = "/proc", int selfPid = 0);

// What to add when the controller on `devicePath` does not answer: the other
// programs that have the device open and may be taking its replies, and the brltty
// or ModemManager advice where one of them holds it or cannot be ruled out. Empty
// when no other program can have it.
Message silentLineNotice(const std::string& devicePath, const std::string& procRoot, int selfPid);

}  // namespace kestrel::platform::serial
