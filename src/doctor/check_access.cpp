// 2. Access: whether this user may open the port, and if not, why and what to do.

#include <algorithm>

#include "doctor/checks.h"
#include "platform/text_format.h"

namespace kestrel::doctor {

using platform::localized;

namespace {

// "crw-rw----", as ls shows it.
std::string modeText(const platform::system::DeviceNode& node) {
    // Only a character device gets its own type letter; any other node, a directory or block
    // device included, shows "-".
    std::string text = node.characterDevice ? "c" : "-";
    const char* letters = "rwx";
    // Walks the nine permission bits from the owner's read bit (shift 8) to the others' execute
    // bit (shift 0). The index (8 - shift) % 3 steps through r, w, x once for each triple, so mode
    // 0660 gives "rw-rw----". Bits above the ninth, such as setuid, are not shown.
    for (int shift = 8; shift >= 0; --shift) text += (node.mode >> shift) & 1 ? letters[(8 - shift) % 3] : '-';
    return text;
}

// Both group bits must be set: 0660 & 060 is 060 and passes, while 0640 & 060 is 040 and fails,
// since a port that can only be read is no use here.
bool groupMayReadWrite(const platform::system::DeviceNode& node) { return (node.mode & 060) == 060; }

// The udev rule also gives the user at the desk access, when it lists the adapter.
std::string ruleHint(Facts& facts) {
    const auto& rule = facts.kestrelRule();
    // The tests run left to right, so the adapter and the rule are known to exist before
    // ruleEffect reads them. An empty hint means there is nothing to add to the fix.
    if (!facts.adapter() || !rule || !ruleEffect(rule->text, facts.adapter()->usb).seatAccess) return {};
    return localized("doctor_access_rule_hint");
}

// Picks the fix for a refused port by what stands in the way. The order of the branches matters:
// with mode 0600 group membership gains nothing, so that case comes first, even for a user who is
// in the group.
CheckResult denied(Facts& facts, const platform::system::DeviceNode& node, std::string seen) {
    const auto& me = facts.identity();
    const std::string group = facts.groups().groupName(node.gid);
    // Asks the group database, not the groups this process runs with. Membership there together
    // with a refusal points to a session that began before the user joined, hence the advice to
    // log in again.
    const bool inFile = facts.groups().isMember(me.user, node.gid);
    std::string fix;
    if (!groupMayReadWrite(node)) {
        fix = fill(localized("doctor_access_owner_only_fix"), {me.user, facts.target()->device});
    } else if (inFile) {
        seen = joined({seen, fill(localized("doctor_access_joined_later"), {group})});
        fix = fill(localized("doctor_access_log_in_again_fix"), {group});
    } else {
        fix = fill(localized("doctor_access_join_fix"), {me.user, group});
    }
    auto result = resultFor("access", Mark::Failure, std::move(seen), joined({fix, ruleHint(facts)}));
    return result;
}

}  // namespace

CheckResult checkAccess(Facts& facts) {
    if (!facts.target()) return notRun("access");
    const std::string& device = facts.target()->device;
    // The node is looked up before anything else because the later steps dereference it; a device
    // that has vanished ends the check here with its own fix.
    const auto node = facts.system().access.node(device);
    if (!node) {
        return resultFor("access", Mark::Failure, fill(localized("doctor_device_missing"), {device}),
                         localized("doctor_device_missing_fix"));
    }
    const auto& me = facts.identity();
    const std::string owner = facts.groups().userName(node->uid);
    const std::string group = facts.groups().groupName(node->gid);
    const std::string what = fill(localized("doctor_access_node"), {device, modeText(*node), owner, group});
    // The verdict comes from this call, not from the mode bits, which serve only for the text and
    // for choosing a fix.
    if (!facts.system().access.mayReadWrite(device)) {
        return denied(facts, *node, joined({what, fill(localized("doctor_access_denied"), {me.user})}));
    }
    // Access is granted at this point, so the result stays a pass; what follows only decides
    // whether to add the pending note. It needs a group with read and write that the user belongs
    // to but this process lacks. Root is left out, as it does not depend on the group.
    const bool inProcess = std::find(me.processGroups.begin(), me.processGroups.end(), node->gid) !=
                           me.processGroups.end();
    // Joined since this session began: other programs of this session are not in it yet.
    const std::string pending = !inProcess && me.uid != 0 && groupMayReadWrite(*node) &&
                                        facts.groups().isMember(me.user, node->gid)
                                    ? fill(localized("doctor_access_group_pending"), {group})
                                    : "";
    return resultFor("access", Mark::Pass, joined({what, fill(localized("doctor_access_granted"), {me.user}), pending}));
}

}  // namespace kestrel::doctor
