// Setting snapshots in their JSON form: what is exported is imported unchanged, and a
// file with anything wrong imports nothing and says where the fault is.

#include <gtest/gtest.h>

#include <string>

#include "protocol/setting_bounds.h"
#include "protocol/settings_snapshot.h"

namespace kestrel::unit_tests {
namespace {

using namespace std::chrono;
using protocol::SettingsSnapshot;

// Builds snapshots in code, sends them through exportSnapshotsJson and importSnapshotsJson, and
// checks what comes back. sampleSnapshot gives valid values, and fileWith turns one such snapshot
// into text with a chosen spot altered, so a case carries one fault in an otherwise good file. The
// later tests call the checks directly: settingRange and snapshotProblem for values, nameProblem
// for names, parseTakenTime and formatTakenTime for times. The altered spots are found by their
// exact exported text, so a change to the sample's values or to the export's spacing must be
// followed in the cases.
SettingsSnapshot sampleSnapshot(std::string name, std::int32_t servoId) {
    SettingsSnapshot snapshot;
    snapshot.name = std::move(name);
    // Whole seconds, as the written form carries no fraction. The fault cases search for
    // "2026-12-18" and "17:40:05Z", so they depend on this exact time.
    snapshot.taken = sys_days{year{2026} / 12 / 18} + hours{17} + minutes{40} + seconds{5};
    snapshot.servoId = servoId;
    // Index i holds setting item i + 1: settings[4] is item 5 (70) and settings[14] is item 15
    // (-20). Items 8 and 15 sit on a bound of their range, so the fault cases leave it with a
    // single step, 512 to 513 and -20 to -21.
    snapshot.settings = {servoId, 1, 0, 1, 70, 45, 140, 512, 32766, 0, 12, 255, 0, 100, -20};
    return snapshot;
}

// A valid file in which `from` is replaced by `to`.
std::string fileWith(const std::string& from, const std::string& to) {
    // The name "Arm joint" and servo ID 3 are what the cases search for.
    std::string text = protocol::exportSnapshotsJson({sampleSnapshot("Arm joint", 3)});
    // Finds the first match. The opening quote in a pattern such as "5": 70 matters, because
    // without it the pattern could also match inside the key "15".
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // When the pattern is absent the text is returned unaltered. The check above has then already
    // failed, and the missing fault shows up again in the import.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SettingsSnapshotJson, ExportThenImportGivesTheSameSnapshots) {
    // The second name needs a JSON escape for its quotes and holds characters of two and three
    // UTF-8 bytes; 253 is the highest servo ID accepted.
    const std::vector<SettingsSnapshot> snapshots = {sampleSnapshot("Arm joint", 3),
                                                     sampleSnapshot("Gripper \"left\" \u00e9\u4f3a", 253)};
    const std::string text = protocol::exportSnapshotsJson(snapshots);
    // The round trip alone would still pass if export and import changed together. These three
    // checks pin the written text itself.
    EXPECT_NE(text.find("\"format\": \"kestrel-snapshots\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"taken\": \"2026-12-18T17:40:05Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"15\": -20"), std::string::npos) << text;
    const auto imported = protocol::importSnapshotsJson(text);
    // Stops here on an error; the message after << is evaluated just on failure, when the error
    // exists to be read.
    ASSERT_FALSE(imported.error) << imported.error->english;
    EXPECT_EQ(imported.snapshots, snapshots);
}

TEST(SettingsSnapshotJson, AFileWithAnyFaultImportsNothingAndNamesWhere) {
    // Used for the case cut at half its length, which ends in the middle of the JSON.
    const std::string good = protocol::exportSnapshotsJson({sampleSnapshot("A", 1), sampleSnapshot("B", 2)});
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"not JSON on line 3", "{\n  \"format\": \"kestrel-snapshots\",\n  \"version\": 1 x\n}", "line 3, column"},
        {"empty file", "", "line 1, column 1"},
        {"text cut short", good.substr(0, good.size() / 2), "syntax error"},
        {"not an object", "[1, 2]", "(top level): expected an object"},
        {"another format", fileWith("kestrel-snapshots", "other"), "format: expected \"kestrel-snapshots\""},
        {"a newer version", fileWith("\"version\": 1", "\"version\": 2"), "version: version 2 is not supported"},
        {"no list", "{\"format\": \"kestrel-snapshots\", \"version\": 1}", "snapshots: missing"},
        {"an unknown field", fileWith("\"servoId\"", "\"colour\": 1, \"servoId\""), "snapshots[0].colour: unknown field"},
        {"no name", fileWith("\"name\": \"Arm joint\",", ""), "snapshots[0].name: missing"},
        {"an empty name", fileWith("\"Arm joint\"", "\"\""), "snapshots[0].name: a snapshot needs a name"},
        {"a control character in the name", fileWith("\"Arm joint\"", "\"Arm\\u0001\""), "snapshots[0].name: the name holds a control character"},
        {"not UTF-8", fileWith("Arm joint", "Arm \xff"), "line "},
        {"a local time", fileWith("17:40:05Z", "17:40:05+01:00"), "snapshots[0].taken: expected a UTC time"},
        {"a day that is not", fileWith("2026-12-18", "2026-02-30"), "snapshots[0].taken: expected a UTC time"},
        {"servo ID out of range", fileWith("\"servoId\": 3", "\"servoId\": 254"), "snapshots[0].servoId: 254 is outside 0~253"},
        {"a value above the editor's bound", fileWith("\"8\": 512", "\"8\": 513"), "snapshots[0].settings.\"8\": 513 is outside 0~512"},
        {"a value below the editor's bound", fileWith("\"15\": -20", "\"15\": -21"), "snapshots[0].settings.\"15\": -21 is outside -20~20"},
        {"a policy choice that is not offered", fileWith("\"3\": 0", "\"3\": 2"), "snapshots[0].settings.\"3\": 2 is outside 0~1"},
        {"a fraction", fileWith("\"5\": 70", "\"5\": 70.5"), "snapshots[0].settings.\"5\": expected a whole number"},
        {"a number as text", fileWith("\"5\": 70", "\"5\": \"70\""), "snapshots[0].settings.\"5\": expected a whole number"},
        {"a huge number", fileWith("\"5\": 70", "\"5\": 99999999999999999999"), "snapshots[0].settings.\"5\":"},
        {"a number beyond any range", fileWith("\"5\": 70", "\"5\": 1e999"), "line 14, column 18: number overflow"},
        {"a missing item", fileWith("\"5\": 70,", ""), "snapshots[0].settings.\"5\": missing"},
        {"an item beyond 15", fileWith("\"5\": 70", "\"5\": 70, \"16\": 1"), "snapshots[0].settings.\"16\": not a setting item"},
    };
    for (const auto& c : cases) {
        const auto imported = protocol::importSnapshotsJson(c.text);
        // The error is dereferenced next, so a case without one ends the whole test and the cases
        // after it don't run.
        ASSERT_TRUE(imported.error) << c.what;
        EXPECT_NE(imported.error->english.find(c.error), std::string::npos) << c.what << ": " << imported.error->english;
        EXPECT_TRUE(imported.snapshots.empty()) << c.what;
    }
}

TEST(SettingsSnapshotJson, OneBadSnapshotAmongGoodOnesImportsNone) {
    // Servo ID 200 also becomes item 1 of the second snapshot, which gives the text "1": 200 that
    // the next line looks for.
    std::string text = protocol::exportSnapshotsJson({sampleSnapshot("A", 1), sampleSnapshot("B", 300 - 100)});
    // Searches from the end and replaces 8 characters, the length of "1": 200. The servoId field
    // stays at 200, so item 1 holds the file's one fault.
    text.replace(text.rfind("\"1\": 200"), 8, "\"1\": 999");
    const auto imported = protocol::importSnapshotsJson(text);
    ASSERT_TRUE(imported.error);
    // Index 1 shows that the first snapshot was read without complaint, yet it is not handed out
    // either.
    EXPECT_NE(imported.error->english.find("snapshots[1].settings.\"1\": 999 is outside 0~253"), std::string::npos)
        << imported.error->english;
    EXPECT_TRUE(imported.snapshots.empty());
}

TEST(SettingsSnapshotJson, DeeplyNestedTextIsRefusedWithoutHarm) {
    // The brackets balance, so a parser meets no syntax error in them. One that recursed per level
    // would go 200000 calls deep and could exhaust the stack.
    const std::string text = "{\"snapshots\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    const auto imported = protocol::importSnapshotsJson(text);
    ASSERT_TRUE(imported.error);
    EXPECT_TRUE(imported.snapshots.empty());
}

TEST(SettingsSnapshot, ValuesAreHeldToTheEditorsRanges) {
    // Every typed setting's row is the editor's; the policies offer their choices.
    for (const auto& row : protocol::typedSettingBounds()) {
        const auto range = protocol::settingRange(row.item);
        ASSERT_TRUE(range) << row.identifier;
        EXPECT_EQ(range->minvalue, row.minvalue) << row.identifier;
        EXPECT_EQ(range->maxvalue, row.maxvalue) << row.identifier;
    }
    // Item 2 is a policy with three choices, counted from 0, so its maximum is 2.
    EXPECT_EQ(protocol::settingRange(2)->maxvalue, 2);
    EXPECT_FALSE(protocol::settingRange(16));

    SettingsSnapshot snapshot = sampleSnapshot("A", 1);
    EXPECT_FALSE(protocol::snapshotProblem(snapshot));
    // Item 5 goes one above its maximum of 253. The message path starts at "settings", without the
    // "snapshots[0]." that an import puts in front.
    snapshot.settings[4] = 254;
    EXPECT_EQ(protocol::snapshotProblem(snapshot)->english, "settings.\"5\": 254 is outside 0~253");
}

TEST(SettingsSnapshot, NamesMustBeShortPrintableUtf8) {
    // The pairs sit on both sides of an edge: 120 characters pass and 121 do not, U+009F is
    // refused and U+00A0 passes. The last two are broken UTF-8: a lead byte with nothing after it,
    // and a two-byte form of a character that fits in one.
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"Gripper \u4f3a\u670d", true},
        {std::string(120, 'x'), true},
        {std::string(121, 'x'), false},
        {"", false},
        {"tab\there", false},
        {"unit\x1fseparator", false},  // the last C0 control character
        {"tilde~", true},
        {"delete\x7f", false},
        {"C1 \u009f", false},
        {"no-break\u00a0space", true},  // the first character after the C1 controls
        {"bad \xc3", false},
        {"overlong \xc0\xaf", false},
    };
    // nameProblem gives a problem for a refused name and nothing for a good one, hence the
    // negation.
    for (const auto& c : cases) EXPECT_EQ(!protocol::nameProblem(c.name), c.accepted) << c.name;
}

TEST(SettingsSnapshot, TakenTimesReadOnlyTheUtcForm) {
    // 2024 is a leap year, so 29 February exists; the same day in 2023 heads the refused list.
    const auto time = protocol::parseTakenTime("2024-02-29T23:59:59Z");
    ASSERT_TRUE(time);
    EXPECT_EQ(protocol::formatTakenTime(*time), "2024-02-29T23:59:59Z");
    // Each text breaks one point: the day, the hour 24, the T, the final Z, a fraction, and a sign
    // where a digit belongs. The last has the right length, so a length check would not catch it.
    for (const char* bad : {"2023-02-29T00:00:00Z", "2026-12-18T24:00:00Z", "2026-12-18 17:40:05Z",
                            "2026-12-18T17:40:05", "2026-12-18T17:40:05.5Z", "+026-12-18T17:40:05Z"}) {
        EXPECT_FALSE(protocol::parseTakenTime(bad)) << bad;
    }
}

}  // namespace
}  // namespace kestrel::unit_tests
