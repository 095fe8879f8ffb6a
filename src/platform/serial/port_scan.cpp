/*
 * Lists the serial ports present now by running several sources through one PortList, which is
 * keyed on the resolved device path. The first source to reach a device gives it its name, so the
 * order of the calls in scanPorts() is part of the result. Entries that do not lead to a character
 * device come out of characterDeviceBehind() as an empty path, which the list refuses.
 */
#include "platform/serial/port_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/serial/port_naming.h"

namespace kestrel::platform::serial {

namespace fs = std::filesystem;

namespace {

// The entries of `folder` by name, hidden ones left out; none when it is not there.
std::vector<std::string> entryNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing or unreadable folder sets the error code and so ends the loop instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name.front() != '.') names.push_back(std::move(name));
    }
    // Directory order is unspecified; sorting keeps the list steady between scans and settles
    // which of two links to one device wins.
    std::sort(names.begin(), names.end());
    return names;
}

// serial8250 and its kin register ports with no UART behind them as type 0.
bool reservedWithoutHardware(const fs::path& ttyFolder) {
    std::ifstream in(ttyFolder / "type");
    int type = -1;
    // A tty whose type is missing or unreadable is kept: only a type read as 0 rules it out.
    return in >> type && type == 0;
}

class PortList {
public:
    void add(std::string name, std::string devicePath) {
        // The path is recorded as seen before it is moved into the entry below.
        if (devicePath.empty() || !seen_.insert(devicePath).second) return;
        entries_.push_back({std::move(name), std::move(devicePath)});
    }
    bool has(const std::string& devicePath) const { return seen_.count(devicePath) != 0; }
    std::vector<PortEntry> take() { return std::move(entries_); }

private:
    std::vector<PortEntry> entries_;
    std::set<std::string> seen_;
};

void addFolder(PortList& list, const std::string& folder) {
    for (const auto& name : entryNames(folder)) list.add(name, characterDeviceBehind(folder + "/" + name));
}

void addKernelTtys(PortList& list, const ScanPlaces& places) {
    const std::string classFolder = places.sysfsRoot + "/class/tty";
    for (const auto& kernelName : entryNames(classFolder)) {
        const fs::path ttyFolder = fs::path(classFolder) / kernelName;
        std::error_code error;
        // Ttys without a device entry, such as virtual consoles, have no hardware behind them.
        if (!fs::exists(ttyFolder / "device", error) || reservedWithoutHardware(ttyFolder)) continue;
        const std::string device = characterDeviceBehind(places.devFolder + "/" + kernelName);
        // Checking here spares the sysfs reads for a name that add() would drop anyway.
        if (device.empty() || list.has(device)) continue;
        std::string name = usbPortNameFromSysfs(places.sysfsRoot, kernelName);
        list.add(name.empty() ? kernelName : std::move(name), device);
    }
}

}  // namespace

std::string characterDeviceBehind(const std::string& entry) {
    std::error_code error;
    const fs::path device = fs::canonical(entry, error);
    if (error) return {};
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return {};
    return device.string();
}

std::vector<PortEntry> scanPorts(const ScanPlaces& places) {
    PortList list;
    if (places.systemPorts) {
        // These go first so that udev's name wins over the one worked out from sysfs.
        addFolder(list, places.byIdFolder);
        addKernelTtys(list, places);
    }
    for (const auto& folder : places.portFolders) addFolder(list, folder);
    return list.take();
}

}  // namespace kestrel::platform::serial
