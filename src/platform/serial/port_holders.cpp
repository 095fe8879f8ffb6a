/*
 * Finds the processes that have a serial device open by walking a /proc-style tree, and words the
 * result for the user. programsHolding compares descriptor links with the resolved device path,
 * while runningProgram looks for a process by name. The message builders draw on both: busyMessage
 * is handed the holders, silentLineNotice looks them up itself, and missingMessage asks only
 * whether brltty runs. Processes that cannot be read are passed over, so an empty holder list does
 * not prove that the device is free.
 */
#include "platform/serial/port_holders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>


namespace kestrel::platform::serial {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBrltty = "brltty";
constexpr const char* kModemManager = "ModemManager";
constexpr const char* kPtyFolder = "/dev/pts/";

// A number, or -1 for a text that is not all digits.
int numberFrom(const std::string& text) {
    // At most nine digits, so the largest value is 999999999, which fits a 32-bit int and cannot
    // overflow in atoi.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(text.c_str());
}

// A process id from an entry of /proc, or 0 for the entries that are not processes.
int pidFromName(const std::string& name) { return std::max(0, numberFrom(name)); }

// N for the pseudo-terminal /dev/pts/N, or -1 for any other device.
int ptyIndexOf(const std::string& device) {
    // rfind from position 0 is a prefix test. "/dev/pts/7" gives 7, while "/dev/pts/ptmx" passes
    // the test but gives -1, as its rest is not a number.
    if (device.rfind(kPtyFolder, 0) != 0) return -1;
    return numberFrom(device.substr(std::char_traits<char>::length(kPtyFolder)));
}

// The link of a master descriptor names the multiplexer, not the numbered terminal, so a match
// here still needs masterIndex to tell which terminal it serves.
bool isPtyMaster(const fs::path& target) { return target == "/dev/ptmx" || target == "/dev/pts/ptmx"; }

// The pseudo-terminal a master descriptor stands for, from its fdinfo ("tty-index:").
int masterIndex(const fs::path& processFolder, const fs::path& descriptor) {
    std::ifstream in(processFolder / "fdinfo" / descriptor.filename());
    for (std::string line; std::getline(in, line);) {
        constexpr std::string_view kKey = "tty-index:";
        if (line.rfind(kKey, 0) != 0) continue;
        // For "tty-index:", a tab and "4", the search starts after the ten characters of the key,
        // skips the tab and yields 4.
        const auto start = line.find_first_not_of(" \t", kKey.size());
        return start == std::string::npos ? -1 : numberFrom(line.substr(start));
    }
    return -1;
}

// Whether the process's descriptors can be read: it is ours, or we are root.
bool descriptorsReadable(const fs::path& processFolder) {
    std::error_code error;
    // Built only to see whether the folder opens. A process that has ended meanwhile also counts
    // as not readable.
    const fs::directory_iterator descriptors(processFolder / "fd", error);
    return !error;
}

// What a process's descriptors show about one device.
struct Descriptors {
    bool onDevice = false;   // one of them is the device
    bool farEnd = false;     // one of them is the master side of the device's pseudo-terminal
};

Descriptors descriptorsOf(const fs::path& processFolder, const std::string& device, int ptyIndex) {
    Descriptors found;
    std::error_code error;
    // When the folder cannot be opened the loop does not run and both flags stay false, the same
    // answer as for a process without the device.
    for (fs::directory_iterator it(processFolder / "fd", error), end; !error && it != end; it.increment(error)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        // A descriptor may be closed between the listing and this read. Its error is kept apart
        // from the loop's, so one lost link does not end the walk.
        if (linkError) continue;
        if (target == device) found.onDevice = true;
        // The index test comes first, so fdinfo is read only when the device is a pseudo-terminal.
        // It also keeps the -1 of an ordinary device from matching the -1 of an unreadable fdinfo.
        if (ptyIndex >= 0 && isPtyMaster(target) && masterIndex(processFolder, it->path()) == ptyIndex) {
            found.farEnd = true;
        }
    }
    return found;
}

// Linux cuts the name in comm to 15 characters, which "ModemManager" with its 12 still fits. The
// "?" gives messages something to show when the process ended before the read.
std::string commandName(const fs::path& processFolder) {
    std::ifstream in(processFolder / "comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? "?" : name;
}

// Arguments in cmdline end in a zero byte, so reading up to the first one yields the program as
// started: "/usr/sbin/brltty" gives "brltty". Empty for kernel threads, which have no command
// line.
std::string startedAs(const fs::path& processFolder) {
    std::ifstream in(processFolder / "cmdline");
    std::string argv0;
    std::getline(in, argv0, '\0');
    return argv0.empty() ? std::string() : fs::path(argv0).filename().string();
}

// Calls visit for each process other than selfPid, in whatever order the folder lists them, until
// visit returns false.
template <typename Visit>
void forEachProcess(const std::string& procRoot, int selfPid, Visit visit) {
    std::error_code error;
    for (fs::directory_iterator it(procRoot, error), end; !error && it != end; it.increment(error)) {
        const int pid = pidFromName(it->path().filename().string());
        if (pid == 0 || pid == selfPid) continue;
        if (!visit(pid, it->path())) return;
    }
}

bool isTaker(const PortHolder& holder) { return holder.program == kBrltty || holder.program == kModemManager; }

// The result points into `holders`, so it is valid only while that vector lives unchanged.
const PortHolder* holderNamed(const std::vector<PortHolder>& holders, const char* program) {
    const auto it = std::find_if(holders.begin(), holders.end(), [&](const auto& h) { return h.program == program; });
    return it == holders.end() ? nullptr : &*it;
}

// With the English texts, two holders read "brltty (pid 812), ModemManager (pid 990)". An empty
// list gives an empty message.
Message holderList(const std::vector<PortHolder>& holders) {
    Message who;
    for (const auto& holder : holders) {
        if (!who.empty()) who += message("port_holder_separator", ", ");
        who += describeHolder(holder);
    }
    return who;
}

std::vector<Message> pid(const PortHolder& holder) { return {verbatim(std::to_string(holder.pid))}; }

Message brlttyAdvice(const PortHolder& brltty, bool seenHolding) {
    // The flag decides how much is claimed: a descriptor seen on the device allows "holds it",
    // mere running only "may have taken it".
    if (seenHolding) {
        return message("port_brltty_holds",
                       "brltty (pid %@), the braille display driver, holds it: it claims USB serial adapters it takes "
                       "for braille displays. Unless a braille display is in use, remove it (sudo apt remove brltty) "
                       "and plug the adapter in again",
                       pid(brltty));
    }
    return message("port_brltty_may_hold",
                   "brltty (pid %@), the braille display driver, is running and may have taken it: it claims USB "
                   "serial adapters it takes for braille displays. Unless a braille display is in use, remove it "
                   "(sudo apt remove brltty) and plug the adapter in again",
                   pid(brltty));
}

Message modemManagerAdvice(const PortHolder& manager, bool seenHolding) {
    if (seenHolding) {
        return message("port_modem_manager_probes",
                       "ModemManager (pid %@) is probing it for a modem: try again in a few seconds. To keep it away "
                       "from the adapter for good, install Kestrel's udev rule (70-kestrel-serial.rules; the package "
                       "does) and plug the adapter in again",
                       pid(manager));
    }
    return message("port_modem_manager_may_probe",
                   "ModemManager (pid %@) is running and may be probing it for a modem: try again in a few seconds. "
                   "To keep it away from the adapter for good, install Kestrel's udev rule (70-kestrel-serial.rules; "
                   "the package does) and plug the adapter in again",
                   pid(manager));
}

// A taker that holds the device, or that runs where its descriptors cannot be read.
struct Suspect {
    PortHolder process;
    bool seenHolding = false;
};

std::optional<Suspect> suspected(const char* program, const std::vector<PortHolder>& holders,
                                 const std::string& procRoot, int selfPid) {
    // A program already among the holders is settled without another walk through the processes.
    if (const auto* holder = holderNamed(holders, program)) return Suspect{*holder, true};
    const auto running = runningProgram(program, procRoot, selfPid);
    if (!running) return std::nullopt;
    // Its descriptors, when they can be read, show that it does not hold the device.
    if (descriptorsReadable(fs::path(procRoot) / std::to_string(running->pid))) return std::nullopt;
    // Running, but with descriptors closed to us, as for a root service seen by an ordinary user:
    // it stays a suspect without proof.
    return Suspect{*running, false};
}

// The brltty and ModemManager advice, each where that program holds the device or
// cannot be ruled out, as sentences; none when both are ruled out.
std::vector<Message> takerAdvice(const std::vector<PortHolder>& holders, const std::string& procRoot, int selfPid) {
    std::vector<Message> advice;
    if (const auto brltty = suspected(kBrltty, holders, procRoot, selfPid)) {
        advice.push_back(brlttyAdvice(brltty->process, brltty->seenHolding));
    }
    if (const auto manager = suspected(kModemManager, holders, procRoot, selfPid)) {
        advice.push_back(modemManagerAdvice(manager->process, manager->seenHolding));
    }
    return advice;
}

}  // namespace

Message describeHolder(const PortHolder& holder) {
    return message("port_holder", "%@ (pid %@)", {verbatim(holder.program), verbatim(std::to_string(holder.pid))});
}

std::vector<PortHolder> programsHolding(const std::string& devicePath, const std::string& procRoot, int selfPid) {
    // A process's descriptors point at the device itself, never at a link to it
    // (/dev/serial/by-id/...), so the path is resolved first.
    std::error_code error;
    // Fails when the path does not exist, for example after unplugging; the path is then compared
    // as it was given.
    const fs::path resolved = fs::canonical(devicePath, error);
    const std::string device = error ? devicePath : resolved.string();
    const int ptyIndex = ptyIndexOf(device);
    std::vector<PortHolder> holders;
    forEachProcess(procRoot, selfPid, [&](int pid, const fs::path& folder) {
        const Descriptors descriptors = descriptorsOf(folder, device, ptyIndex);
        // A process with the master side provides the port, as a simulator does, rather than
        // competing for it. It is left out even if it has the device side open too.
        if (descriptors.onDevice && !descriptors.farEnd) holders.push_back({pid, commandName(folder)});
        return true;
    });
    // The folder's order is not guaranteed; sorting by pid keeps the wording the same from call to
    // call.
    std::sort(holders.begin(), holders.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return holders;
}

std::optional<PortHolder> runningProgram(const std::string& program, const std::string& procRoot, int selfPid) {
    std::optional<PortHolder> found;
    forEachProcess(procRoot, selfPid, [&](int pid, const fs::path& folder) {
        // Either name will do, since a process can change its comm name or be started through a
        // differently named link. The result carries the name asked for, not the one read.
        if (commandName(folder) == program || startedAs(folder) == program) found = PortHolder{pid, program};
        // Returning false at the first match ends the walk.
        return !found;
    });
    return found;
}

Message busyMessage(const std::string& devicePath, const std::vector<PortHolder>& holders, const std::string& procRoot,
                    int selfPid) {
    // The list can be empty although the port is busy, when the holder's descriptors cannot be
    // read; a general phrase then takes the names' place.
    const Message who = holders.empty() ? message("port_another_program", "another program") : holderList(holders);
    std::vector<Message> parts = {message("port_busy", "busy: %@ is in use by %@", {verbatim(devicePath), who})};
    // brltty and ModemManager have advice of their own; any other holder is closed.
    if (holders.empty() || !std::all_of(holders.begin(), holders.end(), isTaker)) {
        // The empty list is tested by itself because all_of is true for no elements, which would
        // drop this advice. With brltty and one other program holding the port, both this sentence
        // and the brltty advice appear.
        parts.push_back(message("port_close_holder", "Close the program that holds the port, then try again"));
    }
    for (auto& advice : takerAdvice(holders, procRoot, selfPid)) parts.push_back(std::move(advice));
    return sentences(parts);
}

Message missingMessage(const std::string& devicePath, const std::string& procRoot, int selfPid) {
    const Message missing = message("port_missing", "not found: %@ is not there (unplugged?)", {verbatim(devicePath)});
    // Holders are not looked up here: that brltty runs is enough to choose this text over the
    // general one.
    if (const auto brltty = runningProgram(kBrltty, procRoot, selfPid)) {
        return sentences({missing, message("port_brltty_running",
                                           "brltty (pid %@), the braille display driver, is running: it makes USB "
                                           "serial adapters it takes for braille displays vanish. Unless a braille "
                                           "display is in use, remove it (sudo apt remove brltty) and plug the "
                                           "adapter in again",
                                           pid(*brltty))});
    }
    return sentences({missing, message("port_plug_in_again", "Plug the controller in again and pick its port once more")});
}

Message silentLineNotice(const std::string& devicePath, const std::string& procRoot, int selfPid) {
    // selfPid is skipped in the search, so this process's own open descriptor does not count as
    // another program.
    const auto holders = programsHolding(devicePath, procRoot, selfPid);
    std::vector<Message> parts;
    if (holders.size() == 1) {
        parts.push_back(message("Port_open_in_another_program",
                                "Another program has %@ open as well and may be taking the controller's replies: %@. "
                                "Close it, then try again",
                                {verbatim(devicePath), holderList(holders)}));
    } else if (!holders.empty()) {
        parts.push_back(message("Port_open_in_other_programs",
                                "Other programs have %@ open as well and may be taking the controller's replies: %@. "
                                "Close them, then try again",
                                {verbatim(devicePath), holderList(holders)}));
    }
    for (auto& advice : takerAdvice(holders, procRoot, selfPid)) parts.push_back(std::move(advice));
    // No other holder and no suspect: the empty message tells the caller there is nothing to show.
    // It must return before the full stop is added, or a lone one would remain.
    if (parts.empty()) return {};
    return sentences(parts) + fullStop();
}

}  // namespace kestrel::platform::serial
