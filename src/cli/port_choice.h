#pragma once
// Which ports there are and which one a command talks to.

#include <optional>
#include <string>
#include <vector>

#include "platform/serial/port_naming.h"
#include "platform/serial/port_scan.h"

namespace kestrel::cli {

struct PortListing {
    platform::serial::PortEntry entry;
    std::optional<platform::serial::UsbDeviceInfo> usb;
};

// The port folders to look in: `fromCommandLine`, then KESTREL_PORT_DIR and the
// runtime folder.
std::vector<std::string> portFolders(const std::vector<std::string>& fromCommandLine);

// The usable ports, named and filtered as the editor offers them: the system's ports
// and those in the port folders (`folders` from the command line, then
// KESTREL_PORT_DIR and the runtime folder).
std::vector<PortListing> usablePorts(const std::vector<std::string>& folders);

// The port to open: `given` as a device path (it holds a '/') or as a port name
// (any port, not only the usable ones); without it, the one usable port. Fails with
// PortError when there is no such port, with Usage when several could be meant.
platform::serial::PortEntry choosePort(const std::optional<std::string>& given, const std::vector<std::string>& folders);

}  // namespace kestrel::cli
