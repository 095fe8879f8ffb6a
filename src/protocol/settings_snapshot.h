#pragma once
// A saved snapshot of one servo's fifteen settings, and the JSON form in which
// snapshots are exported and imported: an object
//   {"format": "kestrel-snapshots", "version": 1, "snapshots": [
//     {"name": "...", "taken": "2026-12-18T17:40:05Z", "servoId": 1,
//      "settings": {"1": 1, "2": 0, ... "15": -3}}, ...]}
// Plain C++, so that tools without widgets read and write the same files.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message.h"

namespace kestrel::protocol {

constexpr int kSnapshotSettingCount = 15;
constexpr std::size_t kMaxSnapshotNameLength = 120;  // characters
constexpr const char* kSnapshotFileFormat = "kestrel-snapshots";
constexpr int kSnapshotFileVersion = 1;

struct SettingsSnapshot {
    std::string name;                   // UTF-8
    std::chrono::sys_seconds taken{};   // when the settings were read, UTC
    std::int32_t servoId = 0;
    // The register value of each setting item: settings[item - 1], items 1..15.
    std::array<std::int32_t, kSnapshotSettingCount> settings{};

    std::int32_t setting(int item) const { return settings.at(static_cast<std::size_t>(item - 1)); }
    bool operator==(const SettingsSnapshot&) const = default;
};

// Why a name cannot be a snapshot's name (empty, too long, not UTF-8, or holding a
// control character), or none when it can.
std::optional<platform::Message> nameProblem(std::string_view name);

// The first thing wrong with a snapshot, naming its field ("name: ...",
// "servoId: ...", "settings.\"8\": ..."), or none. The values are held to the
// ranges of setting_bounds.h.
std::optional<platform::Message> snapshotProblem(const SettingsSnapshot& snapshot);

// "2026-12-18T17:40:05Z", and back. Only this form is read: UTC, whole seconds.
std::string formatTakenTime(std::chrono::sys_seconds time);
std::optional<std::chrono::sys_seconds> parseTakenTime(std::string_view text);

// The JSON file for `snapshots`, indented, ending in a line break.
std::string exportSnapshotsJson(const std::vector<SettingsSnapshot>& snapshots);

// The snapshots of a JSON file, or the first problem found ("line 4, column 9: ..."
// for text that is not JSON, "snapshots[1].settings.\"8\": ..." for a field). A
// file with any problem yields no snapshots at all.
struct SnapshotImport {
    std::vector<SettingsSnapshot> snapshots;
    std::optional<platform::Message> error;
};
SnapshotImport importSnapshotsJson(std::string_view text);

}  // namespace kestrel::protocol
