#pragma once
// Saved settings of a servo, and the JSON form they are exported and backed up in:
//
//   {"format": "kestrel-snapshots", "version": 1,
//    "snapshots": [{"name": "...", "taken": "2026-12-18T17:49:20Z", "servoId": 1,
//                   "settings": {"1": 1, "2": 2, ..., "15": 0}}]}
//
// "taken" is ISO 8601 in UTC; "settings" maps the setting items 1..15, as text, to
// their register values. A backup file is this format with one snapshot.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::protocol {

inline constexpr const char* kSnapshotFormat = "kestrel-snapshots";
inline constexpr int kSnapshotVersion = 1;

struct SettingsSnapshot {
    std::string name;
    std::string taken;                       // ISO 8601 UTC, "YYYY-MM-DDTHH:MM:SSZ"
    std::int32_t servoId = 0;
    std::map<int, std::int32_t> settings;    // item 1..15 -> register value
    bool operator==(const SettingsSnapshot&) const = default;
};

// The JSON text of `snapshots` (indented, ending in a line break).
std::string encodeSnapshots(const std::vector<SettingsSnapshot>& snapshots);

struct DecodedSnapshots {
    std::vector<SettingsSnapshot> snapshots;
    std::optional<std::string> error;  // why the text is not a snapshot file
};

// Reads a text in the format above. Anything else (not JSON, another format or
// version, a missing or mistyped field, an item outside 1..15, a value beyond 32
// bits) gives an error that says what is wrong, and no snapshots.
DecodedSnapshots decodeSnapshots(const std::string& text);

// "YYYY-MM-DDTHH:MM:SSZ" for a time in seconds since the epoch.
std::string isoUtcTime(std::int64_t secondsSinceEpoch);

}  // namespace kestrel::protocol
