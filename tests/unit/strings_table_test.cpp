// The strings-table file format and the choice of language.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/resource_paths.h"
#include "platform/fakes/fakes.h"
#include "platform/strings_file.h"
#include "platform/text_format.h"

namespace kestrel::platform {
namespace {

TEST(StringsFile, ParsesEntriesCommentsEscapesAndUtf8) {
    const auto parsed = parseStringsText(
        "\xEF\xBB\xBF/* a block\n comment */\n"
        "\"plain\" = \"Plain text\";\n"
        "// a line comment\n"
        "\"escapes\"=\"say \\\"hi\\\" \\\\ tab\\there\\nnext\";  // trailing comment\n"
        "  \"spaced\"   =   \"x\"   ;\n"
        "\"chinese\" = \"未連線\";\n"
        "\"percent\" = \"100% %@ %d\";\n"
        "\"a\" = \"1\"; \"b\" = \"2\";\n");
    EXPECT_TRUE(parsed.problems.empty());
    const std::map<std::string, std::string> expected = {
        {"plain", "Plain text"}, {"escapes", "say \"hi\" \\ tab\there\nnext"}, {"spaced", "x"},
        {"chinese", "未連線"},   {"percent", "100% %@ %d"}, {"a", "1"}, {"b", "2"}};
    EXPECT_EQ(parsed.entries, expected);
}

TEST(StringsFile, ReportsEachMalformedLineAndKeepsEveryGoodEntry) {
    const auto parsed = parseStringsText(
        "\"first\" = \"1\";\n"
        "\"no_semicolon\" = \"2\"\n"
        "\"second\" = \"2\";\n"
        "unquoted = \"3\";\n"
        "\"open_value\" = \"never closed;\n"
        "\"third\" = \"3\";\n"
        "\"no_equals\" \"4\";\n"
        "\"last\" = \"4\";\n"
        "/* unclosed comment\n");
    EXPECT_EQ(parsed.entries, (std::map<std::string, std::string>{
                                  {"first", "1"}, {"second", "2"}, {"third", "3"}, {"last", "4"}}));
    std::vector<int> lines;
    for (const auto& problem : parsed.problems) lines.push_back(problem.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 4, 5, 7, 9}));
}

TEST(StringsFile, LoadLogsFileAndLineOfABadEntryAndAMissingKeyGivesTheKey) {
    fakes::FakeServices services;
    const auto path = std::filesystem::temp_directory_path() / "kestrel-strings-test.strings";
    std::ofstream(path) << "\"ok\" = \"fine\";\n\"broken\" = ;\n";
    const auto table = FileStringsTable::load(path.string());
    std::filesystem::remove(path);

    EXPECT_EQ(table.localized("ok"), "fine");
    EXPECT_EQ(table.localized("missing_key"), "missing_key");
    ASSERT_EQ(services.log->lines.size(), 1u);
    EXPECT_NE(services.log->lines[0].find(path.string() + ":2:"), std::string::npos) << services.log->lines[0];

    const auto none = FileStringsTable::load("/nonexistent/Localizable.strings");
    EXPECT_EQ(none.localized("ok"), "ok");
}

TEST(StringsFile, ProjectTablesParseCleanly) {
    for (const char* language : {"en", "zh-Hant"}) {
        std::ifstream file(stringsPath(KESTREL_RESOURCE_DIR, language));
        ASSERT_TRUE(file) << language;
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        EXPECT_TRUE(parseStringsText(text).problems.empty()) << language;
    }
}

// A text with values takes them at its "%@" marks; each language's text must carry
// as many marks as the English one, or a value goes missing or a raw mark shows.
TEST(StringsFile, ProjectTablesGiveEachTextTheSameMarks) {
    auto marks = [](const std::string& text) {
        std::size_t count = 0;
        for (auto at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + 2)) ++count;
        return count;
    };
    auto read = [](const char* language) {
        std::ifstream file(stringsPath(KESTREL_RESOURCE_DIR, language));
        return parseStringsText(std::string((std::istreambuf_iterator<char>(file)), {})).entries;
    };
    const auto english = read("en");
    const auto chinese = read("zh-Hant");
    ASSERT_FALSE(english.empty());
    for (const auto& [key, text] : english) {
        const auto other = chinese.find(key);
        if (other == chinese.end()) continue;  // missing keys are the key test's to report
        EXPECT_EQ(marks(other->second), marks(text)) << key;
    }
}

// One word for the servo in each language: "servo" and 伺服馬達. "Motor" and 馬達 stand
// alone only for the motor inside it (its driver); other words for the servo do not
// stand at all.
TEST(StringsFile, EachTableCallsTheServoByOneWord) {
    struct Case {
        const char* language;
        std::vector<std::string> holdingMotor;  // the words in which the motor's name may stand
        std::string motor;                      // the motor's name alone
        std::vector<std::string> otherWords;    // other names of the servo
    };
    const Case cases[] = {
        {"en", {"Motor driver", "motor driver"}, "otor", {}},
        {"zh-Hant", {"伺服馬達", "馬達驅動器"}, "馬達", {"伺服機", "舵機", "伺服器"}},
    };
    for (const auto& c : cases) {
        std::ifstream file(stringsPath(KESTREL_RESOURCE_DIR, c.language));
        const auto table = parseStringsText(std::string((std::istreambuf_iterator<char>(file)), {}));
        ASSERT_FALSE(table.entries.empty()) << c.language;
        for (const auto& [key, text] : table.entries) {
            std::string rest = text;
            for (const auto& word : c.holdingMotor) {
                for (auto at = rest.find(word); at != std::string::npos; at = rest.find(word)) rest.erase(at, word.size());
            }
            EXPECT_EQ(rest.find(c.motor), std::string::npos) << c.language << " " << key << ": " << text;
            for (const auto& other : c.otherWords) {
                EXPECT_EQ(text.find(other), std::string::npos) << c.language << " " << key << ": " << text;
            }
        }
    }
}

TEST(TextFormat, ValuesFillTheMarksInOrderAndAreNeverReadAsFormats) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
        std::string filled;
    };
    const Case cases[] = {
        {"%@ entries, %@ shown", {"12", "3"}, "12 entries, 3 shown"},
        {"共 %@ 筆，顯示 %@ 筆", {"12", "3"}, "共 12 筆，顯示 3 筆"},
        // A value holding marks or percent signs stays as it is and takes no later value's place.
        {"%@ to %@.", {"%@ %d %s", "b"}, "%@ %d %s to b."},
        {"%@%@", {"%@", "%@"}, "%@%@"},
        {"no marks", {"x"}, "no marks"},
        {"%@ and %@", {"one"}, "one and %@"},  // a mark without a value stays
        {"100% of %@", {"5"}, "100% of 5"},
        {"", {"x"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(substituteObjects(c.text, c.values), c.filled) << c.text;
}

TEST(Language, ComesFromTheLocaleOrTheForcedName) {
    EXPECT_EQ(languageForLocale("zh_TW.UTF-8"), "zh-Hant");
    EXPECT_EQ(languageForLocale("zh_HK"), "zh-Hant");
    EXPECT_EQ(languageForLocale("en_GB.UTF-8"), "en");
    EXPECT_EQ(languageForLocale("C"), "en");
    EXPECT_EQ(languageForLocale("de_DE"), "en");
    EXPECT_EQ(app::chooseLanguage(std::string("zh-Hant")), "zh-Hant");
    EXPECT_EQ(app::chooseLanguage(std::string("zh_TW")), "zh-Hant");
    EXPECT_EQ(app::chooseLanguage(std::string("../../etc")), "en");
    // A forced name is a table's name, never a path, even one that leads to a table.
    EXPECT_EQ(app::chooseLanguage(std::string("../strings/zh-Hant")), "en");
}

}  // namespace
}  // namespace kestrel::platform
