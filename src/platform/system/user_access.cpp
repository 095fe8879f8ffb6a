/*
 * Answers from direct system calls who runs the process, what a device node's owner and mode are,
 * and whether access is granted.
 */
#include "platform/system/user_access.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace kestrel::platform::system {

Identity PosixUserAccess::identity() const {
    Identity who;
    who.uid = ::getuid();
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(who.uid, &entry, buffer, sizeof buffer, &found) == 0 && found) {
        who.user = found->pw_name;
    } else {
        // A user id without a readable passwd entry is shown as its number.
        who.user = std::to_string(who.uid);
    }
    // The first call, with size 0, only asks for the count; the second fills the list.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    const int got = count > 0 ? ::getgroups(count, groups.data()) : 0;
    groups.resize(static_cast<std::size_t>(std::max(got, 0)));
    // POSIX leaves open whether getgroups includes the effective group, so it is added here and
    // the loop below drops duplicates.
    groups.push_back(::getegid());
    for (gid_t gid : groups) {
        if (std::find(who.processGroups.begin(), who.processGroups.end(), gid) == who.processGroups.end()) {
            who.processGroups.push_back(gid);
        }
    }
    return who;
}

std::optional<DeviceNode> PosixUserAccess::node(const std::string& path) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // The mask removes the file type bits: 020660 becomes 0660.
    return DeviceNode{info.st_uid, info.st_gid, static_cast<unsigned>(info.st_mode & 07777), S_ISCHR(info.st_mode)};
}

// access() judges by the real user id, the same one identity() reports.
bool PosixUserAccess::mayReadWrite(const std::string& path) const { return ::access(path.c_str(), R_OK | W_OK) == 0; }

}  // namespace kestrel::platform::system
