// 6. Latency: the adapter's latency timer, and whether the driver took the
// low-latency request that Kestrel (and the doctor) make when they open a port.

#include "doctor/checks.h"
#include "platform/text_format.h"
#include "protocol/mcu_contract.h"

namespace kestrel::doctor {

using platform::localized;

namespace {

std::string requestOutcome(const Facts& facts) {
    if (!facts.opened) return {};
    if (std::holds_alternative<platform::serial::OpenFailure>(*facts.opened)) return localized("doctor_low_latency_untried");
    const auto taken = std::get<BoardLine::Opened>(*facts.opened).lowLatency;
    if (!taken) return {};
    return *taken ? localized("doctor_low_latency_taken") : localized("doctor_low_latency_refused");
}

}  // namespace

// The time a read exchange needs on the line: the 50-byte command block and the
// 7-byte reply, 10 bits a byte.
double lineTimeOfReadMs() {
    return (protocol::kCommandBlockSize + protocol::kReplyLengthRead) * 10 * 1000.0 / protocol::kBaudRate;
}

CheckResult checkLatency(Facts& facts) {
    if (!facts.target()) return notRun("latency");
    const UsbAdapter* adapter = facts.adapter();
    if (!adapter) return resultFor("latency", Mark::Pass, fill(localized("doctor_latency_not_usb"), {facts.target()->device}));
    const std::string request = requestOutcome(facts);
    const auto now = facts.latencyTimer();
    if (!now) {
        const std::string driver = adapter->usb.driver.empty() ? "?" : adapter->usb.driver;
        return resultFor("latency", Mark::Pass, fill(localized("doctor_latency_no_timer"), {driver}));
    }
    CheckResult result;
    const auto before = facts.latencyBeforeOpening.value_or(*now);
    if (*now <= 1) {
        const std::string seen = before > *now
                                     ? fill(localized("doctor_latency_lowered"), {std::to_string(before), std::to_string(*now)})
                                     : fill(localized("doctor_latency_ok"), {std::to_string(*now)});
        result = resultFor("latency", Mark::Pass, joined({seen, request}));
    } else {
        const std::string path = "/sys/class/tty/" + adapter->kernelName + "/device/latency_timer";
        result = resultFor("latency", Mark::Warning,
                           joined({fill(localized("doctor_latency_high"),
                                        {std::to_string(*now), std::to_string(*now), fmt::format("{:.2f}", lineTimeOfReadMs())}),
                                   request}),
                           fill(localized("doctor_latency_fix"), {path}));
    }
    result.measured = *now;
    return result;
}

}  // namespace kestrel::doctor
