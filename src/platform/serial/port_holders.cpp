#include "platform/serial/port_holders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

namespace kestrel::platform::serial {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBrltty = "brltty";
constexpr const char* kModemManager = "ModemManager";

// A number, or 0 for a name that is not all digits (the other entries of /proc).
int pidFromName(const std::string& name) {
    if (name.empty() || name.size() > 9 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::atoi(name.c_str());
}

bool hasDescriptorOn(const fs::path& fdFolder, const std::string& devicePath) {
    std::error_code error;
    for (fs::directory_iterator it(fdFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (!linkError && target == devicePath) return true;
    }
    return false;
}

std::string commandName(const fs::path& processFolder) {
    std::ifstream in(processFolder / "comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? "?" : name;
}

std::string startedAs(const fs::path& processFolder) {
    std::ifstream in(processFolder / "cmdline");
    std::string argv0;
    std::getline(in, argv0, '\0');
    return argv0.empty() ? std::string() : fs::path(argv0).filename().string();
}

template <typename Visit>
void forEachProcess(const std::string& procRoot, int selfPid, Visit visit) {
    std::error_code error;
    for (fs::directory_iterator it(procRoot, error), end; !error && it != end; it.increment(error)) {
        const int pid = pidFromName(it->path().filename().string());
        if (pid == 0 || pid == selfPid) continue;
        if (!visit(pid, it->path())) return;
    }
}

const PortHolder* holderNamed(const std::vector<PortHolder>& holders, const char* program) {
    const auto it = std::find_if(holders.begin(), holders.end(), [&](const auto& h) { return h.program == program; });
    return it == holders.end() ? nullptr : &*it;
}

std::string brlttyAdvice(const PortHolder& brltty, const char* what) {
    return fmt::format("brltty (pid {}), the braille display driver, {}: it claims USB serial adapters it takes "
                       "for braille displays. Unless a braille display is in use, remove it (sudo apt remove "
                       "brltty) and plug the adapter in again",
                       brltty.pid, what);
}

std::string modemManagerAdvice(const PortHolder& manager, const char* what) {
    return fmt::format("ModemManager (pid {}) {} for a modem: try again in a few seconds. To keep it away from "
                       "the adapter for good, install Kestrel's udev rule (70-kestrel-serial.rules; the package "
                       "does) and plug the adapter in again",
                       manager.pid, what);
}

}  // namespace

std::vector<PortHolder> programsHolding(const std::string& devicePath, const std::string& procRoot, int selfPid) {
    // A process's descriptors point at the device itself, never at a link to it
    // (/dev/serial/by-id/...), so the path is resolved first.
    std::error_code error;
    const fs::path resolved = fs::canonical(devicePath, error);
    const std::string device = error ? devicePath : resolved.string();
    std::vector<PortHolder> holders;
    forEachProcess(procRoot, selfPid, [&](int pid, const fs::path& folder) {
        if (hasDescriptorOn(folder / "fd", device)) holders.push_back({pid, commandName(folder)});
        return true;
    });
    std::sort(holders.begin(), holders.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return holders;
}

std::optional<PortHolder> runningProgram(const std::string& program, const std::string& procRoot, int selfPid) {
    std::optional<PortHolder> found;
    forEachProcess(procRoot, selfPid, [&](int pid, const fs::path& folder) {
        if (commandName(folder) == program || startedAs(folder) == program) found = PortHolder{pid, program};
        return !found;
    });
    return found;
}

std::string busyMessage(const std::string& devicePath, const std::vector<PortHolder>& holders,
                        const std::string& procRoot, int selfPid) {
    std::string who;
    for (const auto& holder : holders) {
        who += fmt::format("{}{} (pid {})", who.empty() ? "" : ", ", holder.program, holder.pid);
    }
    const std::string busy = fmt::format("busy: {} is in use by {}", devicePath, who.empty() ? "another program" : who);
    if (const auto* brltty = holderNamed(holders, kBrltty)) return busy + ". " + brlttyAdvice(*brltty, "holds it");
    if (const auto* manager = holderNamed(holders, kModemManager)) {
        return busy + ". " + modemManagerAdvice(*manager, "is probing it");
    }
    if (holders.empty()) {
        if (const auto brltty = runningProgram(kBrltty, procRoot, selfPid)) {
            return busy + ". " + brlttyAdvice(*brltty, "is running and may have taken it");
        }
        if (const auto manager = runningProgram(kModemManager, procRoot, selfPid)) {
            return busy + ". " + modemManagerAdvice(*manager, "is running and may be probing it");
        }
    }
    return busy +
           ". ModemManager and brltty are known to take USB serial adapters: stop ModemManager (sudo systemctl "
           "stop ModemManager) or remove brltty (sudo apt remove brltty), or close the program that holds the "
           "port, then try again";
}

std::string missingMessage(const std::string& devicePath, const std::string& procRoot, int selfPid) {
    const std::string missing = fmt::format("not found: {} is not there (unplugged?)", devicePath);
    if (const auto brltty = runningProgram(kBrltty, procRoot, selfPid)) {
        return missing + ". " +
               fmt::format("brltty (pid {}), the braille display driver, is running: it makes USB serial adapters "
                           "it takes for braille displays vanish. Unless a braille display is in use, remove it "
                           "(sudo apt remove brltty) and plug the adapter in again",
                           brltty->pid);
    }
    return missing + ". Plug the controller in again and pick its port once more";
}

}  // namespace kestrel::platform::serial
