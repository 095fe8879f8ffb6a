// 3. Kestrel's udev rule: installed or not, whether it lists the adapter, and
// whether udev applied it to the device (the properties it sets, as udevadm shows
// them).

#include "doctor/checks.h"
#include "platform/text_format.h"

namespace kestrel::doctor {

using platform::localized;

namespace {

std::string usbIds(const UsbAdapter& adapter) { return adapter.usb.vendorId + ":" + adapter.usb.productId; }

CheckResult notInstalled(Facts& facts, const UsbAdapter& adapter) {
    const std::string& source = facts.system().ruleSource;
    // A copy of the rule says whether installing it would do anything here. It is one
    // of the program's own files, not one of the system's under the root.
    const auto text = source.empty() ? std::nullopt : platform::system::FileTree().read(source);
    if (text && !ruleEffect(*text, adapter.usb).matches) {
        return resultFor("udev_rule", Mark::Pass, fill(localized("doctor_rule_absent_not_listed"), {usbIds(adapter)}));
    }
    return resultFor("udev_rule", Mark::Warning, fill(localized("doctor_rule_not_installed"), {kRuleFileName}),
                     fill(localized("doctor_rule_install_fix"), {source.empty() ? kRuleFileName : source}));
}

// What the rule gives the device, for the user.
std::string gifts(const RuleEffect& effect) {
    return joined({effect.ignoresModemManager ? localized("doctor_rule_gives_modem_manager_ignore") : "",
                   effect.seatAccess ? localized("doctor_rule_gives_seat_access") : ""},
                  "; ");
}

}  // namespace

CheckResult checkUdevRule(Facts& facts) {
    if (!facts.target()) return notRun("udev_rule");
    const UsbAdapter* adapter = facts.adapter();
    const std::string& device = facts.target()->device;
    if (!adapter) return resultFor("udev_rule", Mark::Pass, fill(localized("doctor_rule_not_usb"), {device}));
    const auto& rule = facts.kestrelRule();
    if (!rule) return notInstalled(facts, *adapter);

    const RuleEffect effect = ruleEffect(rule->text, adapter->usb);
    if (!effect.matches) {
        return resultFor("udev_rule", Mark::Pass, fill(localized("doctor_rule_not_listed"), {rule->path, usbIds(*adapter)}));
    }
    const auto& udev = facts.udev();
    if (!udev) {
        return resultFor("udev_rule", Mark::Warning, fill(localized("doctor_rule_no_udevadm"), {rule->path}),
                         localized("doctor_rule_replug_fix"));
    }
    if (!udev->handled()) {
        return resultFor("udev_rule", Mark::Warning, fill(localized("doctor_rule_udev_unaware"), {rule->path, device}),
                         localized("doctor_rule_reload_fix"));
    }
    std::vector<std::string> missing;
    if (effect.ignoresModemManager && !udev->ignoredByModemManager()) missing.push_back("ID_MM_DEVICE_IGNORE");
    if (effect.seatAccess && !udev->tags.count("uaccess")) missing.push_back("uaccess");
    if (!missing.empty()) {
        return resultFor("udev_rule", Mark::Warning,
                         fill(localized("doctor_rule_not_in_effect"), {rule->path, device, joined(missing, ", ")}),
                         localized("doctor_rule_reload_fix"));
    }
    return resultFor("udev_rule", Mark::Pass, fill(localized("doctor_rule_in_effect"), {rule->path, device, gifts(effect)}));
}

}  // namespace kestrel::doctor
