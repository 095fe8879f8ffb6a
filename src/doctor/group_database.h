#pragma once
// The user and group database as the files /etc/passwd and /etc/group hold it:
// names for ids, and who is a member of a group there, which may differ from the
// groups the running process has (they are read at login).

#include <optional>
#include <string>

#include "platform/system/file_tree.h"

namespace kestrel::doctor {

class GroupDatabase {
public:
    explicit GroupDatabase(const platform::system::FileTree& files);

    // The name of a group or user id; the number as text when the files do not have it.
    std::string groupName(unsigned gid) const;
    std::string userName(unsigned uid) const;
    // Whether `user` belongs to group `gid` in the files: a listed member, or its
    // own group in /etc/passwd.
    bool isMember(const std::string& user, unsigned gid) const;

private:
    // The line of `file` whose field `index` (from 0) is `value`.
    std::optional<std::string> entryWhere(const std::string& file, std::size_t index, const std::string& value) const;

    std::string passwd_;
    std::string group_;
};

}  // namespace kestrel::doctor
