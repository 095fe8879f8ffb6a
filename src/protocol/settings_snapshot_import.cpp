// The snapshots' JSON file, read and checked field by field.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <concepts>
#include <type_traits>
#include <stdexcept>

#include "protocol/file_problems.h"
#include "protocol/settings_snapshot.h"
#include "protocol/settings_snapshot_fields.h"

namespace kestrel::protocol {

using nlohmann::json;
using platform::Message;
using snapshot_fields::itemKey;
using snapshot_fields::rangeProblem;

namespace {

// Finds where parsing stopped: a second pass that builds nothing and keeps the byte
// the parser reports with its error (number overflows carry no place of their own).
struct ErrorPosition : nlohmann::json_sax<json> {
    // Each value handler returns true, which lets the parser carry on; the values themselves are
    // dropped, since only the place of the error is wanted.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Returning false ends the parse here, so `byte` keeps the place of the first error.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        byte = position;
        return false;
    }
    std::size_t byte = 0;
};

// "line L, column C" of the byte the parser stopped at (it counts bytes read).
Message linePosition(std::string_view text, std::size_t byte) {
    const std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            // Columns count bytes, so a character of two UTF-8 bytes moves the column on by two.
            ++column;
        }
    }
    return file_problem::lineColumn(line, column);
}

// A field error: thrown while a file is read, caught once at the top.
struct FieldError {
    Message problem;
};

// Never returns, so the readers below can test a value, call this, and then use the value without
// an else branch.
[[noreturn]] void fieldError(const std::string& field, const Message& problem) {
    throw FieldError{file_problem::at(field, problem)};
}

// The result refers into `object` and lives only as long as the parsed document. `where` is empty
// at the top level, which gives the path "version" and not ".version".
const json& member(const json& object, const std::string& where, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) fieldError(where.empty() ? key : where + "." + key, file_problem::missing());
    return *it;
}

// Refuses extra fields instead of ignoring them. It runs before the fields are read, so a misspelt
// name is reported as unknown, under the spelling in the file, before the right name is found
// missing.
void onlyMembers(const json& object, const std::string& where, std::initializer_list<const char*> known) {
    for (const auto& entry : object.items()) {
        const std::string& key = entry.key();
        if (std::none_of(known.begin(), known.end(), [&key](const char* k) { return key == k; })) {
            fieldError(where.empty() ? key : where + "." + key, file_problem::unknownField());
        }
    }
}

// A field's name for its error, made only when there is one: a file of many
// snapshots has tens of fields in each.
template <typename T>
concept FieldName = std::is_invocable_r_v<std::string, T>;

// The parser stores whole numbers without a minus sign as unsigned and negative ones as signed,
// and both pass the first test; 1.0 is a float and does not. An unsigned value is compared before
// the cast, so 9223372036854775808 is refused and does not turn negative.
std::int64_t integer(const json& value, const FieldName auto& field) {
    if (!value.is_number_integer()) fieldError(field(), file_problem::expectedWholeNumber());
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) fieldError(field(), file_problem::numberTooLarge());
        return static_cast<std::int64_t>(u);
    }
    return value.get<std::int64_t>();
}

// The range is checked on the 64-bit number, before it is narrowed: 4294967297 would otherwise
// become 1 and pass as a valid setting.
std::int32_t settingValue(const json& value, const FieldName auto& field, int item) {
    const std::int64_t number = integer(value, field);
    if (const auto problem = rangeProblem(item, number)) fieldError(field(), *problem);
    return static_cast<std::int32_t>(number);
}

// The keys of the setting items in a file, "1" to "15", made once.
const std::array<std::string, kSnapshotSettingCount>& itemKeys() {
    // A local static is initialised once, on the first call, even when several threads make it
    // together.
    static const auto keys = [] {
        std::array<std::string, kSnapshotSettingCount> made;
        for (int item = 1; item <= kSnapshotSettingCount; ++item) made[static_cast<std::size_t>(item - 1)] = itemKey(item);
        return made;
    }();
    return keys;
}

// The first problem throws, so the order of the checks decides which one is reported. Each type is
// tested before the value is taken out, because a mismatch there would throw the JSON library's
// own exception, which importSnapshotsJson does not catch at this stage.
SettingsSnapshot readSnapshot(const json& entry, const std::string& where) {
    if (!entry.is_object()) fieldError(where, file_problem::expectedObject());
    onlyMembers(entry, where, {"name", "taken", "servoId", "settings"});
    SettingsSnapshot snapshot;

    const json& name = member(entry, where, "name");
    if (!name.is_string()) fieldError(where + ".name", file_problem::expectedText());
    snapshot.name = name.get<std::string>();
    if (auto problem = nameProblem(snapshot.name)) fieldError(where + ".name", *problem);

    const json& taken = member(entry, where, "taken");
    if (!taken.is_string()) fieldError(where + ".taken", file_problem::expectedText());
    const auto time = parseTakenTime(taken.get_ref<const std::string&>());
    if (!time) fieldError(where + ".taken", file_problem::expectedUtcTime("2026-12-18T17:40:05Z"));
    snapshot.taken = *time;

    // Item 1 stands for the servo ID's range, so the ID is checked like a setting.
    snapshot.servoId = settingValue(member(entry, where, "servoId"), [&] { return where + ".servoId"; }, 1);

    const json& settings = member(entry, where, "settings");
    const auto settingField = [&](const auto& key) { return fmt::format("{}.settings.\"{}\"", where, key); };
    if (!settings.is_object()) fieldError(where + ".settings", file_problem::expectedObject());
    const auto& keys = itemKeys();
    // Keys are compared as text, so "01" is refused although it reads as 1. This pass finds keys
    // that do not belong and the next finds those that are missing; together they prove that the
    // object holds exactly the fifteen items.
    for (const auto& [key, value] : settings.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            fieldError(settingField(key), platform::message("snapshot_file_not_setting_item", "not a setting item (1 to 15)"));
        }
    }
    // Going by number and not by the object's own text order, where "10" comes before "2", reports
    // a bad item 2 ahead of a bad item 10.
    for (int item = 1; item <= kSnapshotSettingCount; ++item) {
        const auto it = settings.find(keys[static_cast<std::size_t>(item - 1)]);
        const auto field = [&] { return settingField(item); };
        if (it == settings.end()) fieldError(field(), file_problem::missing());
        snapshot.settings[static_cast<std::size_t>(item - 1)] = settingValue(*it, field, item);
    }
    return snapshot;
}

// The format is checked first, then the version, so snapshots are read only from a file that
// claims to be of this kind and version.
std::vector<SettingsSnapshot> readFile(const json& file) {
    if (!file.is_object()) fieldError("(top level)", file_problem::expectedObject());
    onlyMembers(file, "", {"format", "version", "snapshots"});
    const json& format = member(file, "", "format");
    // The type test must come first: get would throw on a number or null.
    if (!format.is_string() || format.get<std::string>() != kSnapshotFileFormat) {
        fieldError("format", file_problem::expected(fmt::format("\"{}\"", kSnapshotFileFormat)));
    }
    const std::int64_t version = integer(member(file, "", "version"), [] { return std::string("version"); });
    if (version != kSnapshotFileVersion) {
        fieldError("version", file_problem::unsupportedVersion(version, kSnapshotFileVersion));
    }
    const json& list = member(file, "", "snapshots");
    if (!list.is_array()) fieldError("snapshots", file_problem::expectedList());
    std::vector<SettingsSnapshot> snapshots;
    snapshots.reserve(list.size());
    // The index in the path counts from 0, so a problem in the second snapshot is reported under
    // snapshots[1]. An empty list is valid and gives no snapshots.
    for (std::size_t i = 0; i < list.size(); ++i) snapshots.push_back(readSnapshot(list[i], fmt::format("snapshots[{}]", i)));
    return snapshots;
}

}  // namespace

// Works in two stages: the text is parsed whole, then readFile checks the fields. Both kinds of
// failure come back in `error`, with an empty list.
SnapshotImport importSnapshotsJson(std::string_view text) {
    json file;
    try {
        file = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& error) {
        return {{}, file_problem::jsonParseError(error.what())};
    } catch (const json::exception& error) {
        // Any other parser failure (a number beyond every range): say where it is.
        ErrorPosition where;
        // The result is not needed: this text has already failed once, and only the recorded byte
        // matters.
        json::sax_parse(text.begin(), text.end(), &where);
        std::string what = error.what();
        // The library's messages open with a bracketed identifier; the text after "] " is what is
        // shown.
        if (const auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
        return {{}, file_problem::at(linePosition(text, where.byte), file_problem::notJson(what))};
    }
    try {
        // The list is returned only once every entry has passed, so an error in the last snapshot
        // also discards those before it.
        return {readFile(file), std::nullopt};
    } catch (const FieldError& error) {
        return {{}, error.problem};
    }
}

}  // namespace kestrel::protocol
