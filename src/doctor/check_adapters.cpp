// 1. The adapters: the USB serial devices present and the port the doctor looks at.

#include <algorithm>

#include "doctor/checks.h"
#include "platform/text_format.h"

namespace kestrel::doctor {

using platform::localized;

namespace {

std::vector<std::string> portsSeen(const PortChoice& choice) {
    std::vector<std::string> seen;
    for (const auto& adapter : choice.adapters) {
        // The two branches differ in value category, so the expression yields a temporary string;
        // binding it to a const reference keeps it alive until the end of the loop body.
        const std::string& driver = adapter.usb.driver.empty() ? std::string("?") : adapter.usb.driver;
        seen.push_back(fill(localized("doctor_adapter_seen"),
                            {adapter.name, adapter.kernelName, platform::serial::describeUsbDevice(adapter.usb).shown, driver}));
    }
    for (const auto& port : choice.folderPorts) {
        seen.push_back(fill(localized("doctor_folder_port_seen"), {port.name, port.device, port.folder}));
    }
    return seen;
}

// Where the kernel's messages are read: dmesg needs root where the kernel restricts it.
std::string kernelLogCommand(Facts& facts) {
    // A file that cannot be read counts as "1", restricted, so in doubt the user is given the sudo
    // form. Root gets the plain command either way.
    const bool restricted = facts.system().files.firstLine("/proc/sys/kernel/dmesg_restrict").value_or("1") != "0";
    return restricted && facts.identity().uid != 0 ? "sudo dmesg | tail" : "dmesg | tail";
}

}  // namespace

// Turns the port choice into a result, one case for each problem. The list of ports is built first
// because several of the cases quote it.
CheckResult checkAdapters(Facts& facts) {
    const PortChoice& choice = facts.choice();
    const std::string ports = joined(portsSeen(choice), "; ");
    using Problem = PortChoice::Problem;
    CheckResult result;
    switch (choice.problem) {
        case Problem::NoPorts:
            result = resultFor("adapters", Mark::Failure, localized("doctor_no_adapter"),
                               fill(localized("doctor_no_adapter_fix"), {kernelLogCommand(facts)}));
            break;
        case Problem::NotFound:
            // The list of ports is added only when there is one, so a mistyped name on a machine
            // without ports does not get an empty list.
            result = resultFor("adapters", Mark::Failure,
                               joined({fill(localized("doctor_port_not_found"), {choice.given}),
                                       ports.empty() ? "" : fill(localized("doctor_ports_there_are"), {ports})}),
                               localized("doctor_port_not_found_fix"));
            break;
        case Problem::Several:
            // Several ports are a warning, not a failure: nothing is broken, but the user has to
            // name one.
            result = resultFor("adapters", Mark::Warning, fill(localized("doctor_several_ports"), {ports}),
                               localized("doctor_several_ports_fix"));
            break;
        case Problem::None: {
            // The target is dereferenced without a test, so this case relies on Problem::None
            // meaning that a port was chosen.
            const PortTarget& target = *facts.target();
            // A port given by path may be neither a USB adapter nor one of the folder ports. It
            // still passes, with a note that says so in front of the list.
            const bool listed = target.adapter || std::any_of(choice.folderPorts.begin(), choice.folderPorts.end(),
                                                              [&](const auto& p) { return p.device == target.device; });
            const std::string notUsb =
                listed ? "" : fill(localized("doctor_port_not_usb"), {target.name, target.device});
            result = resultFor("adapters", Mark::Pass, joined({notUsb, ports}, " "));
            break;
        }
    }
    // Set after the switch, so it applies to every outcome. It counts USB adapters only: two
    // adapters and one folder port give 2, and a lone folder port gives 0.
    result.measured = static_cast<double>(choice.adapters.size());
    return result;
}

}  // namespace kestrel::doctor
