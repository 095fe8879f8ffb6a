// 5. Holders: the processes that have the port's device open, locked or not.

#include "doctor/checks.h"
#include "platform/text_format.h"

namespace kestrel::doctor {

using platform::localized;

namespace {

// Program names are compared exactly, and whatever matches none of them gets the general fix with
// its name and pid. brltty and ModemManager have fixed texts without the pid.
std::string fixFor(const platform::serial::PortHolder& holder) {
    const std::string pid = std::to_string(holder.pid);
    if (holder.program == "brltty") return localized("doctor_brltty_fix");
    if (holder.program == "ModemManager") return localized("doctor_mm_holds_fix");
    if (holder.program == "kestrel" || holder.program == "kestrel-cli") {
        return fill(localized("doctor_holder_kestrel_fix"), {pid});
    }
    return fill(localized("doctor_holder_fix"), {holder.program, pid});
}

// Only "kestrel" has its own wording here; "kestrel-cli" is described like other programs,
// although fixFor gives both the same fix.
std::string named(const platform::serial::PortHolder& holder) {
    if (holder.program == "kestrel") return fill(localized("doctor_holder_kestrel"), {std::to_string(holder.pid)});
    return platform::serial::describeHolder(holder).shown;
}

}  // namespace

CheckResult checkHolders(Facts& facts) {
    if (!facts.target()) return notRun("holders");
    const std::string& device = facts.target()->device;
    // This must come before the search: when /proc hides processes, an empty list would prove
    // nothing, and the check would pass wrongly.
    if (!facts.procShowsAll()) return resultFor("holders", Mark::Warning, fill(localized("doctor_holders_hidden"), {device}));
    const auto holders = platform::serial::programsHolding(device, facts.procFolder(), facts.system().selfPid);
    if (holders.empty()) {
        // Without root the pass is qualified by a note about other users' programs.
        const std::string unseen = facts.identity().uid == 0 ? "" : localized("doctor_holders_other_users");
        return resultFor("holders", Mark::Pass, joined({fill(localized("doctor_holders_none"), {device}), unseen}));
    }
    // Both lists are filled in the same pass, so the fixes stand in the order of the names. Two
    // holders with the same fixed text, such as two brltty processes, repeat it.
    std::vector<std::string> names, fixes;
    for (const auto& holder : holders) {
        names.push_back(named(holder));
        fixes.push_back(fixFor(holder));
    }
    auto result = resultFor("holders", Mark::Failure, fill(localized("doctor_holders_found"), {joined(names, ", "), device}),
                            joined(fixes, "; "));
    // The figure is the number of holders found, so it is at least 1 here.
    result.measured = static_cast<double>(holders.size());
    return result;
}

}  // namespace kestrel::doctor
