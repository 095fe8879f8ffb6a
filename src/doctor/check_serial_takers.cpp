// 4. The programs that take serial adapters: ModemManager, which probes every new
// port for a modem, and brltty, which claims adapters it takes for braille displays.

#include "doctor/checks.h"
#include "platform/text_format.h"

namespace kestrel::doctor {

using platform::localized;

CheckResult checkModemManager(Facts& facts) {
    const auto running = facts.modemManagerRunning();
    // `running` has three states, and an unknown one does not equal false, so only a definite "not
    // running" passes here. Coming before the target test, it also passes when no port was chosen.
    if (running == false) return resultFor("modem_manager", Mark::Pass, localized("doctor_mm_not_running"));
    if (!facts.target()) return notRun("modem_manager");
    const std::string& device = facts.target()->device;
    if (!facts.adapter()) return resultFor("modem_manager", Mark::Pass, fill(localized("doctor_mm_not_usb"), {device}));
    // This tests whether the state is known, not whether it is true; beyond this line ModemManager
    // is certainly running.
    if (!running) {
        return resultFor("modem_manager", Mark::Warning, localized("doctor_mm_unknown"), localized("doctor_mm_status_fix"));
    }
    const auto& udev = facts.udev();
    if (udev && udev->ignoredByModemManager()) {
        return resultFor("modem_manager", Mark::Pass, fill(localized("doctor_mm_ignores"), {device}));
    }
    // With no udev record, or one not yet handled, the missing ignore mark proves nothing, so the
    // text says "may probe". Once udev has handled the device, the same absence is definite and
    // the last return applies.
    if (!udev || !udev->handled()) {
        return resultFor("modem_manager", Mark::Warning, fill(localized("doctor_mm_may_probe"), {device}),
                         localized("doctor_mm_fix"));
    }
    return resultFor("modem_manager", Mark::Warning, fill(localized("doctor_mm_probes"), {device}),
                     localized("doctor_mm_fix"));
}

CheckResult checkBrltty(Facts& facts) {
    // Either sign is enough to go on: a copy that runs without being found as installed counts
    // too, and so does one installed but idle.
    if (!facts.brlttyInstalled() && !facts.runningProgram("brltty")) {
        return resultFor("brltty", Mark::Pass, localized("doctor_brltty_absent"));
    }
    // With no port to look at, brltty may be why: it makes the ports it takes vanish.
    if (!facts.target()) {
        return resultFor("brltty", Mark::Warning, localized("doctor_brltty_may_take"), localized("doctor_brltty_fix"));
    }
    const UsbAdapter* adapter = facts.adapter();
    if (!adapter) return resultFor("brltty", Mark::Pass, fill(localized("doctor_brltty_not_usb"), {facts.target()->device}));
    const std::string ids = adapter->usb.vendorId + ":" + adapter->usb.productId;
    std::vector<std::string> claiming;
    // Goes through all the rules files without stopping at the first match, so that the failure
    // can name each one that claims this adapter.
    for (const auto& rules : facts.brlttyRules()) {
        if (ruleEffect(rules.text, adapter->usb).matches) claiming.push_back(rules.path);
    }
    // Being installed is no fault in itself: brltty passes when no rule matches the adapter's
    // vendor and product.
    if (claiming.empty()) return resultFor("brltty", Mark::Pass, fill(localized("doctor_brltty_not_claiming"), {ids}));
    return resultFor("brltty", Mark::Failure, fill(localized("doctor_brltty_claims"), {joined(claiming, ", "), ids}),
                     localized("doctor_brltty_fix"));
}

}  // namespace kestrel::doctor
