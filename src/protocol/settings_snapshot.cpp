#include "protocol/settings_snapshot.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <ctime>
#include <limits>

#include "protocol/mcu_contract.h"

namespace kestrel::protocol {

using nlohmann::json;

namespace {

// Written in a fixed order (items by number) so that backups of equal settings are
// equal files apart from their time.
using ordered = nlohmann::ordered_json;

ordered snapshotJson(const SettingsSnapshot& snapshot) {
    ordered settings = ordered::object();
    for (const auto& [number, value] : snapshot.settings) settings[std::to_string(number)] = value;
    return {{"name", snapshot.name}, {"taken", snapshot.taken}, {"servoId", snapshot.servoId}, {"settings", settings}};
}

bool isInt32(const json& value) {
    if (!value.is_number_integer()) return false;
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
    const auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
}

std::optional<int> settingItem(const std::string& key) {
    int number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
    if (number < item::FirstSetting || number > item::LastSetting || std::to_string(number) != key) return std::nullopt;
    return number;
}

// One entry of "snapshots"; the error names the entry by its position.
std::optional<std::string> readSnapshot(const json& entry, std::size_t index, SettingsSnapshot* out) {
    const auto where = [index](const std::string& what) { return fmt::format("snapshot {}: {}", index + 1, what); };
    if (!entry.is_object()) return where("not an object");
    const auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) return where("\"name\" must be a text");
    const auto taken = entry.find("taken");
    if (taken == entry.end() || !taken->is_string()) return where("\"taken\" must be a text");
    const auto servoId = entry.find("servoId");
    if (servoId == entry.end() || !isInt32(*servoId)) return where("\"servoId\" must be a whole number");
    const auto settings = entry.find("settings");
    if (settings == entry.end() || !settings->is_object()) return where("\"settings\" must be an object");

    out->name = name->get<std::string>();
    out->taken = taken->get<std::string>();
    out->servoId = servoId->get<std::int32_t>();
    for (const auto& [key, value] : settings->items()) {
        const auto number = settingItem(key);
        if (!number) return where(fmt::format("\"{}\" is not a setting item (\"1\" to \"15\")", key));
        if (!isInt32(value)) return where(fmt::format("the value of item {} must be a whole number", key));
        out->settings[*number] = value.get<std::int32_t>();
    }
    return std::nullopt;
}

}  // namespace

std::string encodeSnapshots(const std::vector<SettingsSnapshot>& snapshots) {
    ordered list = ordered::array();
    for (const auto& snapshot : snapshots) list.push_back(snapshotJson(snapshot));
    const ordered document = {{"format", kSnapshotFormat}, {"version", kSnapshotVersion}, {"snapshots", list}};
    return document.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n";
}

DecodedSnapshots decodeSnapshots(const std::string& text) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) return {{}, "not a JSON text"};
    if (!document.is_object()) return {{}, "not a JSON object"};
    const auto format = document.find("format");
    if (format == document.end() || *format != kSnapshotFormat) {
        return {{}, fmt::format("\"format\" is not \"{}\"", kSnapshotFormat)};
    }
    const auto version = document.find("version");
    if (version == document.end() || *version != kSnapshotVersion) {
        return {{}, fmt::format("\"version\" is not {}", kSnapshotVersion)};
    }
    const auto list = document.find("snapshots");
    if (list == document.end() || !list->is_array()) return {{}, "\"snapshots\" must be a list"};

    DecodedSnapshots out;
    for (std::size_t i = 0; i < list->size(); ++i) {
        SettingsSnapshot snapshot;
        if (auto error = readSnapshot((*list)[i], i, &snapshot)) return {{}, error};
        out.snapshots.push_back(std::move(snapshot));
    }
    return out;
}

std::string isoUtcTime(std::int64_t secondsSinceEpoch) {
    const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

}  // namespace kestrel::protocol
