/*
 * Turns an item's raw value into what the CLI prints. reportItem decodes the messages once, and
 * itemLines and itemJson then format the same report, as text or as JSON.
 */
#include "cli/item_report.h"

#include <fmt/format.h>

#include "cli/item_names.h"
#include "protocol/item_value.h"
#include "protocol/mcu_contract.h"
#include "protocol/status_decoding.h"

namespace kestrel::cli {

namespace item = protocol::item;

namespace {

bool isStatusByte(int number) { return number == item::StatusError || number == item::StatusDetail; }

}  // namespace

// Items other than the two status bytes keep an empty message list. The torque policy matters only
// for the detail byte, where the decoder is told whether it is 0.
ItemReport reportItem(int number, std::int32_t value, std::int32_t torquePolicy) {
    ItemReport report{number, value, {}};
    if (number == item::StatusError) report.messages = protocol::statusErrorMessages(value);
    if (number == item::StatusDetail) report.messages = protocol::statusDetailMessages(value, torquePolicy == 0);
    return report;
}

std::vector<std::string> itemLines(const ItemReport& report) {
    // Status bytes are shown in hex with at least two digits, so 4 becomes 0x04 and 36 becomes
    // 0x24; the JSON keeps the plain number.
    std::string value = isStatusByte(report.item) ? fmt::format("0x{:02X}", report.value) : std::to_string(report.value);
    if (const char* unit = protocol::itemUnit(report.item)) value += std::string(" ") + unit;
    std::vector<std::string> lines{fmt::format("{:>2}  {:<20} {}", report.item, itemName(report.item), value)};
    for (std::size_t i = 0; i < report.messages.size(); ++i) {
        lines.push_back(fmt::format("      {}. {}", i + 1, report.messages[i].shown));
    }
    return lines;
}

nlohmann::ordered_json itemJson(const ItemReport& report) {
    nlohmann::ordered_json out = {{"item", report.item}, {"name", itemName(report.item)}, {"value", report.value}};
    const char* unit = protocol::itemUnit(report.item);
    // An item without a unit gets null, so the key is there for every item.
    out["unit"] = unit ? nlohmann::ordered_json(unit) : nlohmann::ordered_json(nullptr);
    // A status byte has this key even when it has no messages; other items lack it.
    if (isStatusByte(report.item)) out["messages"] = platform::inEnglish(report.messages);
    return out;
}

}  // namespace kestrel::cli
