#pragma once
// Which ports there are and which one the doctor looks at. USB serial adapters are
// found in sysfs (every tty with a USB interface behind it), named as
// /dev/serial/by-id names them; the port folders add their entries (the simulator's
// pseudo-terminal). The port is the one named, or else the one usable port there is.

#include <optional>
#include <string>
#include <vector>

#include "doctor/doctor_system.h"
#include "platform/serial/port_naming.h"

namespace kestrel::doctor {

struct UsbAdapter {
    std::string name;        // "usb-FTDI_FT232R_USB_UART_A9007UX1-if00-port0"
    std::string kernelName;  // "ttyUSB0"
    std::string device;      // "/dev/ttyUSB0"
    platform::serial::UsbDeviceInfo usb;
};

struct FolderPort {
    std::string name;    // the entry's name
    std::string folder;  // the port folder it is in
    std::string device;  // the device it leads to
};

struct PortTarget {
    std::string name;
    std::string device;               // links resolved
    std::optional<UsbAdapter> adapter;  // none: not a USB adapter (a pseudo-terminal, ttyS0)
};

struct PortChoice {
    enum class Problem { None, NoPorts, NotFound, Several };
    std::vector<UsbAdapter> adapters;
    std::vector<FolderPort> folderPorts;
    std::optional<PortTarget> target;
    Problem problem = Problem::None;
    std::string given;  // the port asked for, as given
};

// `given`: a port name or a device path (it holds a '/'); none for the one usable
// port. `shownName`: the name to show for a device path (the program's own name of
// the port), when it has one.
PortChoice choosePort(const DoctorSystem& system, const std::optional<std::string>& given,
                      const std::optional<std::string>& shownName = std::nullopt);

}  // namespace kestrel::doctor
