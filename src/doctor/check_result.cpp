/*
 * Keeps the sequence of the doctor's checks, gives their ids a localized title and reduces a
 * report to a single mark. The id ties these together, so a new check needs its id in both the
 * order and the titles.
 */
#include "doctor/check_result.h"

#include <algorithm>

#include "platform/text_format.h"

namespace kestrel::doctor {

using platform::localized;

// The list is built on the first call and then shared, so the returned reference stays valid
// between calls.
const std::vector<std::string>& checkOrder() {
    static const std::vector<std::string> order = {"adapters", "access",  "udev_rule", "modem_manager", "brltty",
                                                   "holders",  "latency", "board",     "reply_time"};
    return order;
}

std::string checkTitle(const std::string& id) {
    if (id == "adapters") return localized("doctor_check_adapters");
    if (id == "access") return localized("doctor_check_access");
    if (id == "udev_rule") return localized("doctor_check_udev_rule");
    if (id == "modem_manager") return localized("doctor_check_modem_manager");
    if (id == "brltty") return localized("doctor_check_brltty");
    if (id == "holders") return localized("doctor_check_holders");
    if (id == "latency") return localized("doctor_check_latency");
    if (id == "board") return localized("doctor_check_board");
    if (id == "reply_time") return localized("doctor_check_reply_time");
    // An unknown id comes back unchanged as its own title.
    return id;
}

Mark worstMark(const DoctorReport& report) {
    Mark worst = Mark::Pass;
    // Relies on Mark being declared from best to worst; reordering the enum would change the
    // result.
    for (const auto& check : report.checks) worst = std::max(worst, check.mark);
    return worst;
}

}  // namespace kestrel::doctor
