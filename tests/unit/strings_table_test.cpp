// The strings-table file format and the choice of language.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/resource_paths.h"
#include "platform/fakes/fakes.h"
#include "platform/strings_file.h"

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
