/*
 * Gathers what the checks ask about the system and keeps the costlier answers for the rest of the
 * run. Each cached getter fills its member on the first call and returns it afterwards, so checks
 * may ask in any order. The process search and the latency timer are read afresh on each call.
 */
#include "doctor/facts.h"

#include <charconv>

namespace kestrel::doctor {

namespace {

constexpr const char* kModemManagerBusName = "org.freedesktop.ModemManager1";
constexpr const char* kBrlttyPrograms[] = {"/usr/bin/brltty", "/bin/brltty", "/usr/sbin/brltty", "/sbin/brltty"};

}  // namespace

Facts::Facts(const DoctorSystem& system, PortChoice choice)
    : system_(system), choice_(std::move(choice)), groups_(system.files) {}

const platform::system::Identity& Facts::identity() {
    if (!identity_) identity_ = system_.access.identity();
    return *identity_;
}

const std::optional<UdevDevice>& Facts::udev() {
    // The outer optional says whether udev was asked, the inner one whether it answered, so a
    // failed lookup is remembered too and not repeated.
    if (!udev_) udev_ = target() ? askUdev(system_.programs, target()->device) : std::nullopt;
    return *udev_;
}

const std::optional<RulesFile>& Facts::kestrelRule() {
    if (!kestrelRule_) {
        auto rules = installedRules(system_.files, [](const std::string& name) { return name == kRuleFileName; });
        // The first file found under that name is the one kept.
        kestrelRule_ = rules.empty() ? std::nullopt : std::optional<RulesFile>(std::move(rules.front()));
    }
    return *kestrelRule_;
}

const std::vector<RulesFile>& Facts::brlttyRules() {
    if (!brlttyRules_) {
        brlttyRules_ = installedRules(system_.files,
                                      [](const std::string& name) { return name.find("brltty") != std::string::npos; });
    }
    return *brlttyRules_;
}

bool Facts::brlttyInstalled() {
    for (const char* program : kBrlttyPrograms) {
        if (system_.files.exists(program)) return true;
    }
    return !brlttyRules().empty();
}

std::optional<bool> Facts::modemManagerRunning() {
    if (!modemManager_) {
        // An answer from the bus settles it either way; processes are searched only when the bus
        // gives none.
        if (const auto owner = system_.bus.nameHasOwner(kModemManagerBusName)) {
            modemManager_ = *owner;
        } else if (runningProgram("ModemManager")) {
            modemManager_ = true;
        } else {
            // Not finding the process proves it absent only if /proc shows other users' processes;
            // otherwise the result stays unknown.
            modemManager_ = procShowsAll() ? std::optional<bool>(false) : std::nullopt;
        }
    }
    return *modemManager_;
}

std::optional<platform::serial::PortHolder> Facts::runningProgram(const std::string& name) const {
    return platform::serial::runningProgram(name, procFolder(), system_.selfPid);
}

bool Facts::procShowsAll() const { return system_.files.exists("/proc/1"); }

std::optional<int> Facts::latencyTimer() const {
    if (!adapter()) return std::nullopt;
    const auto text = system_.files.firstLine("/sys/class/tty/" + adapter()->kernelName + "/device/latency_timer");
    int ms = 0;
    // Parsing stops at the first non-digit, so "16" gives 16, while empty or non-numeric text
    // gives none.
    if (!text || std::from_chars(text->data(), text->data() + text->size(), ms).ec != std::errc()) return std::nullopt;
    return ms;
}

}  // namespace kestrel::doctor
