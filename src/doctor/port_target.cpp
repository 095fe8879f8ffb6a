/*
 * Lists the ports of the system and picks the one to check. Adapters are collected first, then the
 * folder ports, and both lists stay in the result even when no port is chosen. A given path is
 * resolved, a given name is looked up among adapters and then folder ports, and with nothing given
 * the choice falls on a port only if it is the sole usable one.
 */
#include "doctor/port_target.h"

#include <algorithm>

namespace kestrel::doctor {

namespace {

using platform::serial::isUsablePortName;

// The /dev/serial/by-id entry that leads to `device`, or the name worked out from sysfs.
std::string adapterName(const DoctorSystem& system, const std::string& kernelName, const std::string& device) {
    const std::string byId = "/dev/serial/by-id";
    for (const auto& entry : system.files.list(byId).value_or(std::vector<std::string>{})) {
        // Entries are links, so each is resolved and compared with the device; the first that
        // leads there gives the name.
        if (system.files.resolve(byId + "/" + entry) == device) return entry;
    }
    std::string name = platform::serial::usbPortNameFromSysfs(system.files.where("/sys"), kernelName);
    // The kernel name is the last resort, so an adapter is never left without a name here.
    return name.empty() ? kernelName : name;
}

std::vector<UsbAdapter> usbAdapters(const DoctorSystem& system) {
    std::vector<UsbAdapter> adapters;
    for (const auto& kernelName : system.files.list("/sys/class/tty").value_or(std::vector<std::string>{})) {
        auto usb = platform::serial::usbDeviceInfoFromSysfs(system.files.where("/sys"), kernelName);
        // Ttys without USB information behind them are left out, such as consoles and built-in
        // ports.
        if (!usb) continue;
        const std::string device = "/dev/" + kernelName;
        adapters.push_back({adapterName(system, kernelName, device), kernelName, device, std::move(*usb)});
    }
    return adapters;
}

std::vector<FolderPort> folderPorts(const DoctorSystem& system) {
    std::vector<FolderPort> ports;
    for (const auto& folder : system.portFolders) {
        for (const auto& entry : system.files.list(folder).value_or(std::vector<std::string>{})) {
            if (entry.empty() || entry.front() == '.') continue;
            // Every serial device in it, or link to one; a link whose device has gone, or
            // any other file, is no port.
            const auto device = system.files.resolve(folder + "/" + entry);
            // An entry that does not resolve has no node, so the test below drops it along with
            // files that are not character devices.
            const auto node = device ? system.access.node(*device) : std::nullopt;
            if (node && node->characterDevice) ports.push_back({entry, folder, *device});
        }
    }
    return ports;
}

// The pointer leads into choice.adapters and holds only while that vector is unchanged; targetFor
// copies the adapter for this reason.
const UsbAdapter* adapterOn(const PortChoice& choice, const std::string& device) {
    const auto it = std::find_if(choice.adapters.begin(), choice.adapters.end(),
                                 [&](const auto& adapter) { return adapter.device == device; });
    return it == choice.adapters.end() ? nullptr : &*it;
}

PortTarget targetFor(const PortChoice& choice, const std::string& name, const std::string& device) {
    const UsbAdapter* adapter = adapterOn(choice, device);
    return {name, device, adapter ? std::optional<UsbAdapter>(*adapter) : std::nullopt};
}

// The usable ports: every adapter, and the folder ports named like one that do not
// lead to an adapter already listed.
std::vector<PortTarget> usablePorts(const PortChoice& choice) {
    std::vector<PortTarget> usable;
    for (const auto& adapter : choice.adapters) usable.push_back({adapter.name, adapter.device, adapter});
    for (const auto& port : choice.folderPorts) {
        // A folder link to a listed adapter would otherwise count twice and make a single port
        // look like several.
        if (isUsablePortName(port.name) && !adapterOn(choice, port.device)) usable.push_back(targetFor(choice, port.name, port.device));
    }
    return usable;
}

}  // namespace

PortChoice choosePort(const DoctorSystem& system, const std::optional<std::string>& given,
                      const std::optional<std::string>& shownName) {
    PortChoice choice;
    choice.adapters = usbAdapters(system);
    choice.folderPorts = folderPorts(system);
    choice.given = given.value_or("");
    using Problem = PortChoice::Problem;

    // A slash marks a path. It is resolved first because adapters are compared by device, so a
    // by-id link to /dev/ttyUSB0 finds the adapter on ttyUSB0.
    if (given && given->find('/') != std::string::npos) {
        const auto device = system.files.resolve(*given);
        if (!device) {
            choice.problem = Problem::NotFound;
        } else {
            const UsbAdapter* adapter = adapterOn(choice, *device);
            // The name shown is the caller's if given, else the adapter's, else the path as typed.
            choice.target = targetFor(choice, shownName.value_or(adapter ? adapter->name : *given), *device);
        }
        return choice;
    }
    if (given) {
        for (const auto& adapter : choice.adapters) {
            // Either name of an adapter will do, the by-id one or the kernel's; the target carries
            // the by-id style name in both cases.
            if (adapter.name == *given || adapter.kernelName == *given) choice.target = PortTarget{adapter.name, adapter.device, adapter};
        }
        for (const auto& port : choice.folderPorts) {
            // Adapters win over folder ports of the same name, and the first matching folder port
            // wins over later ones. The usable-name test is not applied to a port asked for by
            // name.
            if (!choice.target && port.name == *given) choice.target = targetFor(choice, port.name, port.device);
        }
        if (!choice.target) choice.problem = Problem::NotFound;
        return choice;
    }
    const auto usable = usablePorts(choice);
    if (usable.size() == 1) choice.target = usable.front();
    // No usable port gives NoPorts, one gives None with the target set, and two or more give
    // Several with no target.
    choice.problem = usable.empty() ? Problem::NoPorts : usable.size() > 1 ? Problem::Several : Problem::None;
    return choice;
}

}  // namespace kestrel::doctor
