#pragma once
// Who runs the program and what the system lets them open: the user and the groups
// of this process, and a device node's owner, group and mode. Whether the user may
// open a device is asked of the system itself, which also weighs the access lists
// that udev's uaccess gives the user at the desk.

#include <optional>
#include <string>
#include <vector>

namespace kestrel::platform::system {

struct Identity {
    unsigned uid = 0;
    std::string user;                    // the login name
    std::vector<unsigned> processGroups;  // this process's groups, its own group included
};

struct DeviceNode {
    unsigned uid = 0;
    unsigned gid = 0;
    unsigned mode = 0;  // the permission bits (0660)
    bool characterDevice = false;
};

class UserAccess {
public:
    virtual ~UserAccess() = default;
    virtual Identity identity() const = 0;
    // The node behind `path` (links followed); none when it is not there.
    virtual std::optional<DeviceNode> node(const std::string& path) const = 0;
    // Whether this process may open `path` for reading and writing.
    virtual bool mayReadWrite(const std::string& path) const = 0;
};

class PosixUserAccess : public UserAccess {
public:
    Identity identity() const override;
    std::optional<DeviceNode> node(const std::string& path) const override;
    bool mayReadWrite(const std::string& path) const override;
};

}  // namespace kestrel::platform::system
