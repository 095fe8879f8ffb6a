#pragma once
// What the doctor looks at: the system's files under a root, the user's access, the
// programs it may ask (udevadm, dbus-send), the system bus, and the port folders
// the program offers ports from. For the real system all of it is the machine's own;
// tests give a made-up root and in-memory answers.

#include <string>
#include <vector>

#include "platform/system/file_tree.h"
#include "platform/system/program_runner.h"
#include "platform/system/system_bus.h"
#include "platform/system/user_access.h"

namespace kestrel::doctor {

struct DoctorSystem {
    platform::system::FileTree files;
    const platform::system::UserAccess& access;
    const platform::system::ProgramRunner& programs;
    const platform::system::SystemBus& bus;
    // The extra port folders (where the simulator links its port), as system paths.
    std::vector<std::string> portFolders;
    // This process, which the search for holders leaves out (0: none).
    int selfPid = 0;
    // A copy of Kestrel's udev rule that the fix for a missing rule can point at.
    std::string ruleSource;
};

// The file name of Kestrel's udev rule.
inline constexpr const char* kRuleFileName = "70-kestrel-serial.rules";

// The copy of Kestrel's udev rule among the program's resources (`resourceFolder`),
// for DoctorSystem::ruleSource; empty when it is not there.
std::string ruleCopyIn(const std::string& resourceFolder);

}  // namespace kestrel::doctor
