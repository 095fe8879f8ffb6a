// write NAME=VALUE ... and set-id N.

#include <fmt/format.h>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/item_names.h"
#include "cli/setting_check.h"
#include "protocol/mcu_contract.h"

namespace kestrel::cli {

namespace {

// Every pair is checked before anything is sent: one bad value sends nothing.
std::vector<CheckedSetting> checkedPairs(const Session& session) {
    const auto& words = session.invocation().arguments;
    if (words.empty()) fail(ExitStatus::Usage, "write takes NAME=VALUE pairs");
    std::vector<CheckedSetting> settings;
    for (const auto& word : words) {
        // The split is at the first equals sign: "A=B=C" gives the name "A" and the value "B=C",
        // which checkSetting() then judges as a whole.
        const auto equals = word.find('=');
        if (equals == std::string::npos) fail(ExitStatus::Usage, fmt::format("\"{}\" is not NAME=VALUE", word));
        const std::string name = word.substr(0, equals);
        const auto number = itemNamed(name);
        if (!number) fail(ExitStatus::Usage, fmt::format("no item called \"{}\"; the items are {}", name, itemNameList()));
        // Takes the value as text and gives back either an accepted item and value or the reason
        // for refusal. What is sent later is the accepted value, not the word typed.
        const auto check = checkSetting(*number, word.substr(equals + 1));
        if (!check.accepted) fail(ExitStatus::Usage, check.refusal);
        settings.push_back(*check.accepted);
    }
    return settings;
}

}  // namespace

// The settings are complete before oneServo() is called; keep that order, or a typing mistake
// would be found only after the servo was opened.
void runWrite(Session& session) {
    rejectForeignOptions(session, false, false, false);
    const auto settings = checkedPairs(session);
    auto& servo = session.oneServo();
    nlohmann::ordered_json written = nlohmann::ordered_json::array();
    // Writes go out one by one in the order given, and nothing is undone. If the third of four
    // fails, the first two stay written; their lines are already out, but the JSON result is not.
    for (const auto& setting : settings) {
        servo.writeItem(setting.item, setting.value);
        session.output().line(fmt::format("{} = {}: written", itemName(setting.item), setting.value));
        written.push_back({{"item", setting.item}, {"name", itemName(setting.item)}, {"value", setting.value}});
    }
    session.output().result("write", {{"written", written}});
}

void runSetId(Session& session) {
    rejectForeignOptions(session, false, false, false);
    expectArguments(session, 1, "the new ID: set-id N");
    // The same check as for "write", so both commands accept the same IDs.
    const auto check = checkSetting(protocol::item::ServoId, session.invocation().arguments[0]);
    if (!check.accepted) fail(ExitStatus::Usage, check.refusal);
    const std::int32_t id = check.accepted->value;

    auto& servo = session.oneServo();
    // Read before the write, since the old ID could not be asked for afterwards.
    const std::int32_t before = servo.readItem(protocol::item::ServoId);
    servo.writeItem(protocol::item::ServoId, id);
    const std::int32_t after = servo.readItem(protocol::item::ServoId);
    // A write that was answered is not enough; the ID must also read back. From 1 to 7, a
    // read-back of 7 prints "servo ID 1 -> 7, read back", while a read-back of 1 ends as
    // ServoError.
    if (after != id) {
        fail(ExitStatus::ServoError, fmt::format("the servo took the write but reads back ID {} instead of {}", after, id));
    }
    session.output().line(fmt::format("servo ID {} -> {}, read back", before, after));
    session.output().result("set-id", {{"previous", before}, {"id", after}});
}

}  // namespace kestrel::cli
