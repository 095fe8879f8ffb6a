#pragma once
// Finding the serial ports that are there now. Each port is one device, named after
// its entry:
//   1. /dev/serial/by-id: every entry (USB adapters, named by udev);
//   2. the kernel's ttys with hardware behind them (sysfs), unless already listed:
//      a USB-backed one gets its by-id style name from sysfs, any other its kernel
//      name ("ttyS0"); serial ports that the kernel reserves without a UART are left
//      out;
//   3. the extra port folders, where every entry (a device or a link to one, such as
//      the simulator's pseudo-terminal) is a port named after the entry.
// An entry that is not a character device, a dangling link and a hidden entry are
// skipped; a device reached through two entries is listed once, under the first.

#include <string>
#include <vector>

namespace kestrel::platform::serial {

struct PortEntry {
    std::string name;
    std::string devicePath;  // the device itself, links resolved
    bool operator==(const PortEntry&) const = default;
};

struct ScanPlaces {
    bool systemPorts = true;  // look at /dev/serial/by-id and the kernel's ttys
    std::string byIdFolder = "/dev/serial/by-id";
    std::string devFolder = "/dev";
    std::string sysfsRoot = "/sys";
    std::vector<std::string> portFolders;
};

std::vector<PortEntry> scanPorts(const ScanPlaces& places);

// The device behind `entry` when it is (or links to) a character device.
std::string characterDeviceBehind(const std::string& entry);

}  // namespace kestrel::platform::serial
