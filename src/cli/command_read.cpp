// read [ITEM|NAME ...]

#include <fmt/format.h>

#include <algorithm>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/item_names.h"
#include "cli/item_report.h"
#include "protocol/mcu_contract.h"

namespace kestrel::cli {

namespace item = protocol::item;

namespace {

// Resolves every word before the servo is opened, so one unknown name stops the whole command. The
// items keep the order they were given in, and a repeated word stays in the list twice.
std::vector<int> namedItems(const Session& session) {
    std::vector<int> items;
    for (const auto& word : session.invocation().arguments) {
        const auto number = itemNamed(word);
        if (!number) fail(ExitStatus::Usage, fmt::format("no item called \"{}\"; the items are 1 to 20 or {}", word, itemNameList()));
        items.push_back(*number);
    }
    // No words at all means everything, settings and live values alike.
    if (items.empty()) {
        for (int n = item::FirstSetting; n <= item::Last; ++n) items.push_back(n);
    }
    return items;
}

}  // namespace

void runRead(Session& session) {
    rejectForeignOptions(session, false, false, false);
    const auto items = namedItems(session);
    auto& servo = session.oneServo();
    const auto values = servo.readItems(items);

    // One detail message depends on the torque policy: read it if it was not asked for.
    std::int32_t torquePolicy = 0;
    // Searches the values just read, so a policy that was asked for costs no second request.
    const auto torque = std::find_if(values.begin(), values.end(), [](const auto& v) { return v.first == item::TorquePolicy; });
    if (torque != values.end()) {
        torquePolicy = torque->second;
    } else if (std::find(items.begin(), items.end(), item::StatusDetail) != items.end()) {
        // Happens only when the detail was asked for without the policy: "read" with just
        // StatusDetail makes this one extra request. The value is not added to `values`, so it
        // shapes the message but is not listed.
        torquePolicy = servo.readItem(item::TorquePolicy);
    }

    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [number, value] : values) {
        const auto report = reportItem(number, value, torquePolicy);
        // One item may take several text lines, but it is always one entry in the JSON list.
        for (const auto& line : itemLines(report)) session.output().line(line);
        list.push_back(itemJson(report));
    }
    session.output().result("read", {{"items", list}});
}

}  // namespace kestrel::cli
