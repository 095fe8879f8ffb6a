#pragma once
// The names items go by on kestrel-cli's command line. Each item's name is its label
// key in the parameter map ("sid", "max_tempertaure", "present_load"), which is what
// output and JSON print; a key with a misspelling also answers to the word spelt
// right ("max_temperature"), the numeric settings to their editor field's identifier
// ("maxtemp", "calangle"), and every item to its number.

#include <optional>
#include <string>

namespace kestrel::cli {

// The name of item 1..20.
std::string itemName(int item);

// The item `text` names, or nothing.
std::optional<int> itemNamed(const std::string& text);

// Every item's name, for the help and for error texts.
std::string itemNameList();

}  // namespace kestrel::cli
