#include "platform/serial/port_holders.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

namespace kestrel::platform::serial {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBrltty = "brltty";
constexpr const char* kModemManager = "ModemManager";

bool isProcessFolder(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line, '\n');
    return line;
}

// The kernel's name for the process, and the name it was started under (argv[0]):
// a renamed process shows the new name in either.
std::vector<std::string> namesOf(const fs::path& process) {
    std::vector<std::string> names{firstLine(process / "comm")};
    std::ifstream in(process / "cmdline");
    std::string argv0;
    std::getline(in, argv0, '\0');
    if (!argv0.empty()) names.push_back(fs::path(argv0).filename().string());
    return names;
}

bool hasOpen(const fs::path& process, const fs::path& device) {
    std::error_code error;
    for (fs::directory_iterator it(process / "fd", error), end; !error && it != end; it.increment(error)) {
        std::error_code linkError;
        if (fs::read_symlink(it->path(), linkError) == device) return true;
    }
    return false;
}

template <typename Match>
std::vector<PortHolder> processesWhere(Match match) {
    std::vector<PortHolder> found;
    std::error_code error;
    const long self = static_cast<long>(::getpid());
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        if (!isProcessFolder(*it)) continue;
        const long pid = std::stol(it->path().filename().string());
        if (pid == self) continue;
        const auto names = namesOf(it->path());
        if (match(it->path(), names)) found.push_back({pid, names.front()});
    }
    return found;
}

bool named(const std::vector<std::string>& names, const std::string& wanted) {
    return std::find(names.begin(), names.end(), wanted) != names.end();
}

std::string brlttyAdvice(const PortHolder& brltty, bool holdsIt) {
    return fmt::format("{} (pid {}), the braille display driver, {}: it claims USB serial adapters it takes for "
                       "braille displays. Unless a braille display is in use, remove it (sudo apt remove brltty) "
                       "and plug the adapter in again",
                       brltty.name, brltty.pid, holdsIt ? "holds it" : "is running and may have taken it");
}

std::string modemManagerAdvice(const PortHolder& manager, bool holdsIt) {
    return fmt::format("{} (pid {}) {} for a modem: try again in a few seconds. To keep it away from "
                       "the adapter for good, install Kestrel's udev rule (70-kestrel-serial.rules; the package "
                       "does) and plug the adapter in again",
                       manager.name, manager.pid, holdsIt ? "is probing it" : "is running and may be probing it");
}

}  // namespace

std::vector<PortHolder> processesHolding(const std::string& devicePath) {
    std::error_code error;
    const fs::path device = fs::canonical(devicePath, error);
    if (error) return {};
    return processesWhere([&](const fs::path& process, const auto&) { return hasOpen(process, device); });
}

std::optional<PortHolder> runningProcess(const std::string& name) {
    auto found = processesWhere([&](const fs::path&, const auto& names) { return named(names, name); });
    if (found.empty()) return std::nullopt;
    found.front().name = name;
    return found.front();
}

std::string busyDeviceAdvice(const std::string& devicePath) {
    const auto holders = processesHolding(devicePath);
    for (const auto& holder : holders) {
        if (holder.name == kBrltty) return brlttyAdvice(holder, true);
    }
    for (const auto& holder : holders) {
        if (holder.name == kModemManager) return modemManagerAdvice(holder, true);
    }
    if (!holders.empty()) {
        return fmt::format("it is held by {} (pid {}): close that program first", holders.front().name,
                           holders.front().pid);
    }
    // Another user's process (brltty and ModemManager run as system users) keeps its
    // descriptors to itself; its name is all there is to go on.
    if (const auto brltty = runningProcess(kBrltty)) return brlttyAdvice(*brltty, false);
    if (const auto manager = runningProcess(kModemManager)) return modemManagerAdvice(*manager, false);
    return {};
}

std::string missingDeviceAdvice() {
    if (const auto brltty = runningProcess(kBrltty)) {
        return fmt::format("{} (pid {}), the braille display driver, is running: it makes USB serial adapters it "
                           "takes for braille displays vanish. Unless a braille display is in use, remove it "
                           "(sudo apt remove brltty) and plug the adapter in again",
                           brltty->name, brltty->pid);
    }
    return {};
}

}  // namespace kestrel::platform::serial
