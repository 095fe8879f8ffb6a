#pragma once
// What the snapshot files' reader, writer and checks share: the key of a setting item
// in a file and the range check of its value.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/message.h"

namespace kestrel::protocol::snapshot_fields {

// "1" to "15": a setting item's key in the file's "settings" object.
inline std::string itemKey(int item) { return std::to_string(item); }

// Why VALUE is no value of setting ITEM (1..15; 1 also checks a servo ID), or none
// when it is one.
std::optional<platform::Message> rangeProblem(int item, std::int64_t value);


}  // namespace kestrel::protocol::snapshot_fields
