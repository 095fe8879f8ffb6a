/*
 * Finds the serial ports and settles which one a command opens. The folders from the command line
 * and the environment feed one scan, allPorts; usablePorts filters its result and adds USB
 * details, and choosePort uses either the full or the filtered list, depending on whether a name
 * was given.
 */
#include "cli/port_choice.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cli/exit_status.h"
#include "platform/serial/port_folders.h"

namespace kestrel::cli {

namespace fs = std::filesystem;
using platform::serial::PortEntry;

namespace {

// Unfiltered: choosePort searches this list, so that a name the usable list leaves out can still
// be chosen.
std::vector<PortEntry> allPorts(const std::vector<std::string>& folders) {
    platform::serial::ScanPlaces places;
    places.portFolders = portFolders(folders);
    return platform::serial::scanPorts(places);
}

std::string namesOf(const std::vector<PortListing>& ports) {
    std::string names;
    for (const auto& port : ports) names += (names.empty() ? "" : ", ") + port.entry.name;
    return names;
}

}  // namespace

std::vector<std::string> portFolders(const std::vector<std::string>& fromCommandLine) {
    std::error_code error;
    // With the error_code overload a working folder that cannot be determined gives an empty path
    // instead of an exception.
    const fs::path here = fs::current_path(error);
    return platform::serial::portFolderList(fromCommandLine, std::getenv("KESTREL_PORT_DIR"),
                                            std::getenv("XDG_RUNTIME_DIR"), here.string());
}

std::vector<PortListing> usablePorts(const std::vector<std::string>& folders) {
    std::vector<PortListing> usable;
    for (const auto& entry : allPorts(folders)) {
        if (!platform::serial::isUsablePortName(entry.name)) continue;
        usable.push_back({entry, platform::serial::usbDeviceInfoOfDevice(entry.devicePath)});
    }
    return usable;
}

PortEntry choosePort(const std::optional<std::string>& given, const std::vector<std::string>& folders) {
    // A '/' marks a device path. It is taken as it stands, without a scan, and serves as both
    // fields of the entry.
    if (given && given->find('/') != std::string::npos) {
        // Opening it says whether it is there and may be used.
        return {*given, *given};
    }
    if (given) {
        for (const auto& entry : allPorts(folders)) {
            if (entry.name == *given) return entry;
        }
        fail(ExitStatus::PortError, "no port named " + *given + " (kestrel-cli ports lists the usable ones)");
    }
    const auto usable = usablePorts(folders);
    if (usable.empty()) {
        fail(ExitStatus::PortError,
             "no usable serial port: plug the controller board in, or name its port with --port");
    }
    // Guessing could send commands to the wrong board, so the user has to choose; the message
    // lists the names.
    if (usable.size() > 1) fail(ExitStatus::Usage, "several usable ports (" + namesOf(usable) + "): choose one with --port");
    return usable.front().entry;
}

}  // namespace kestrel::cli
