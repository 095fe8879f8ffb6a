// The checks of a snapshot and the form of its time; the JSON file's reader and
// writer are settings_snapshot_import.cpp and settings_snapshot_export.cpp, each
// with the one JSON type it needs, so that the three compile side by side.
#include "protocol/settings_snapshot.h"

#include <fmt/format.h>

#include <cctype>

#include "protocol/file_problems.h"
#include "protocol/setting_bounds.h"
#include "protocol/settings_snapshot_fields.h"

namespace kestrel::protocol {

namespace snapshot_fields {

// The item must be 1 to 15, because the range is dereferenced without a test. The value is 64 bits
// wide so that a number too large for a setting is compared as it is, not cut down first.
std::optional<platform::Message> rangeProblem(int item, std::int64_t value) {
    const auto range = settingRange(item);
    if (value < range->minvalue || value > range->maxvalue) {
        return file_problem::outside(std::to_string(value), std::to_string(range->minvalue),
                                     std::to_string(range->maxvalue));
    }
    return std::nullopt;
}

}  // namespace snapshot_fields

namespace {

using platform::message;
using snapshot_fields::rangeProblem;

// Decodes one UTF-8 sequence at `pos`; none when it is malformed or overlong.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
    // The caller must pass a position inside the text.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        length = 1, cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) cannot lead a sequence, nor can 0xF8 and above.
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is malformed; this also keeps the loop below
    // inside the text.
    if (pos + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table, indexed by length, holds the smallest code point that needs that many bytes. C0
    // 80 decodes to 0, below 0x80, and is refused as overlong. Surrogates and values above
    // 0x10FFFF are not valid in UTF-8 either.
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    // The position moves only on success, and by at least one byte, which is what ends the
    // caller's loop.
    pos += length;
    return cp;
}

// Characters a saved name may not hold: they cannot stand in the XML store file, or
// they would break a line of the snapshot list.
bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFFFE || cp == 0xFFFF; }

}  // namespace

// Returns the first problem found, or none for a usable name. The length is counted in code
// points, not bytes, so an accented letter stored in two bytes counts once.
std::optional<platform::Message> nameProblem(std::string_view name) {
    if (name.empty()) return message("snapshot_name_empty", "a snapshot needs a name");
    std::size_t pos = 0, characters = 0;
    while (pos < name.size()) {
        const auto cp = nextCodePoint(name, pos);
        if (!cp) return message("snapshot_name_not_utf8", "the name is not valid UTF-8 text");
        if (isControl(*cp)) return message("snapshot_name_control", "the name holds a control character");
        ++characters;
    }
    // Tested after the whole name is decoded, so bad UTF-8 or a control character is reported
    // ahead of the length.
    if (characters > kMaxSnapshotNameLength) {
        return message("snapshot_name_too_long", "the name is longer than %@ characters",
                       {platform::verbatim(std::to_string(kMaxSnapshotNameLength))});
    }
    return std::nullopt;
}

// Checks the name, then the servo id, then the settings in item order, and reports only the first
// failure together with its place in the file.
std::optional<platform::Message> snapshotProblem(const SettingsSnapshot& snapshot) {
    if (auto problem = nameProblem(snapshot.name)) return file_problem::at("name", *problem);
    // The servo id is held to the range of item 1, 0 to 253.
    if (auto problem = rangeProblem(1, snapshot.servoId)) return file_problem::at("servoId", *problem);
    // The count must not go beyond 15, the last item that has a range.
    for (int item = 1; item <= kSnapshotSettingCount; ++item) {
        if (auto problem = rangeProblem(item, snapshot.setting(item))) {
            return file_problem::at(fmt::format("settings.\"{}\"", item), *problem);
        }
    }
    return std::nullopt;
}

std::string formatTakenTime(std::chrono::sys_seconds time) {
    // Rounds down even before 1970, so the time of day is never negative: one second before the
    // epoch is 23:59:59 on 1969-12-31.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count());
}

// Reads back the form formatTakenTime writes, for years 0000 to 9999. Text of any other shape, or
// a date or time that does not exist, gives none.
std::optional<std::chrono::sys_seconds> parseTakenTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ, every digit in its place.
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        // A 'd' in the shape stands for any digit; every other character must match itself, so a
        // space in place of the T is refused.
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
    }
    auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        // Needs no checks of its own, as the shape test has already proved that these positions
        // hold digits.
        for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const std::chrono::year_month_day date{std::chrono::year{number(0, 4)},
                                           std::chrono::month{static_cast<unsigned>(number(5, 2))},
                                           std::chrono::day{static_cast<unsigned>(number(8, 2))}};
    const int hours = number(11, 2), minutes = number(14, 2), seconds = number(17, 2);
    // The shape lets through impossible values such as 2023-02-30 or hour 24, which are caught
    // here. Second 60 is refused too, so leap seconds cannot be read.
    if (!date.ok() || hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    return std::chrono::sys_days{date} + std::chrono::hours{hours} + std::chrono::minutes{minutes} +
           std::chrono::seconds{seconds};
}

}  // namespace kestrel::protocol
