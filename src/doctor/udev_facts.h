#pragma once
// What udev knows and is told: a device's properties and tags as `udevadm info`
// prints them, and the rules files installed in udev's folders, read for what they
// say about one USB device (Kestrel's rule: keep ModemManager away, give the user at
// the desk access; brltty's: claim it for a braille display).

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/serial/port_naming.h"
#include "platform/system/file_tree.h"
#include "platform/system/program_runner.h"

namespace kestrel::doctor {

struct UdevDevice {
    std::map<std::string, std::string> properties;  // ID_MM_DEVICE_IGNORE=1, ...
    std::set<std::string> tags;                     // uaccess, seat, ...
    // udev has handled the device (it is in udev's database); without that its rules
    // cannot have done anything to it.
    bool handled() const { return properties.count("USEC_INITIALIZED") != 0; }
    bool ignoredByModemManager() const;
};

// `udevadm info --query=all --name=DEVICE`, read; none when udevadm cannot be run.
std::optional<UdevDevice> askUdev(const platform::system::ProgramRunner& programs, const std::string& device);
UdevDevice parseUdevadmInfo(const std::string& output);

// udev's rules folders, in the order in which a file of the same name in an earlier
// one hides the later ones.
const std::vector<std::string>& udevRulesFolders();

struct RulesFile {
    std::string path;  // as a system path
    std::string text;
};

// The rules files udev uses whose names satisfy `wanted`, each name once (the copy
// that hides the others).
std::vector<RulesFile> installedRules(const platform::system::FileTree& files,
                                      const std::function<bool(const std::string& name)>& wanted);

// What a rules file does to one USB device: the lines that match its vendor and
// product ids (ATTRS{idVendor}/ATTRS{idProduct}, or ENV{PRODUCT}) and what they set.
struct RuleEffect {
    bool matches = false;
    bool ignoresModemManager = false;  // ENV{ID_MM_DEVICE_IGNORE}="1"
    bool seatAccess = false;           // TAG+="uaccess"
};
RuleEffect ruleEffect(const std::string& rulesText, const platform::serial::UsbDeviceInfo& usb);

}  // namespace kestrel::doctor
