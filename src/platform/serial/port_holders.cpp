#include "platform/serial/port_holders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

namespace kestrel::platform::serial {

namespace fs = std::filesystem;

namespace {

// A number, or 0 for a name that is not all digits (the other entries of /proc).
int pidFromName(const std::string& name) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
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

}  // namespace

std::vector<PortHolder> programsHolding(const std::string& devicePath, const std::string& procRoot, int selfPid) {
    std::vector<PortHolder> holders;
    std::error_code error;
    for (fs::directory_iterator it(procRoot, error), end; !error && it != end; it.increment(error)) {
        const int pid = pidFromName(it->path().filename().string());
        if (pid == 0 || pid == selfPid) continue;
        if (hasDescriptorOn(it->path() / "fd", devicePath)) holders.push_back({pid, commandName(it->path())});
    }
    std::sort(holders.begin(), holders.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return holders;
}

std::string busyMessage(const std::string& devicePath, const std::vector<PortHolder>& holders) {
    std::string who;
    for (const auto& holder : holders) {
        who += fmt::format("{}{} (pid {})", who.empty() ? "" : ", ", holder.program, holder.pid);
    }
    const std::string held = who.empty() ? "another program" : who;
    return fmt::format(
        "busy: {} is in use by {}. ModemManager and brltty are known to take USB serial adapters: stop "
        "ModemManager (sudo systemctl stop ModemManager) or remove brltty (sudo apt remove brltty), or close the "
        "program that holds the port, then try again",
        devicePath, held);
}

}  // namespace kestrel::platform::serial
