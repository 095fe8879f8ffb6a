#pragma once
// One item as kestrel-cli reports it: its number, name, value and unit and, for the
// two status bytes, their messages.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/message.h"

namespace kestrel::cli {

struct ItemReport {
    int item = 0;
    std::int32_t value = 0;
    // The status bytes' messages (items 16 and 17): the lines in the locale's
    // language, the JSON in English like the rest of it.
    std::vector<platform::Message> messages;
};

// `torquePolicy`: the servo's torque policy (item 4), on which one detail message
// depends.
ItemReport reportItem(int item, std::int32_t value, std::int32_t torquePolicy);

// The plain line(s): " 5  max_tempertaure       70 °C", status messages indented below.
std::vector<std::string> itemLines(const ItemReport& report);
nlohmann::ordered_json itemJson(const ItemReport& report);

}  // namespace kestrel::cli
