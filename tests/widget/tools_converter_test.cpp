// The strings-table converter window on temporary folders, with scripted file
// panels: reading the lists, the exact output file, the table's text and what the
// window tells the user.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/strings_file.h"
#include "tools/multi_lang_converter.h"
#include "tools/strings_table_text.h"
#include "tools_fixture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

class Converter : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        fakes.strings->entries = {{"converter_written", "Wrote %@ entries to %@."},
                                  {"converter_keys_without_value", "%@ keys had no value."},
                                  {"converter_write_failed", "Not written: %@"},
                                  {"converter_list_unreadable", "Unreadable: %@"}};
        window = std::make_unique<tools::MultiLangConverter>(panels);
    }

    // Reads both lists through the panels and converts to `output`.
    void convert(const std::string& keys, const std::string& values, const std::string& output) {
        panels->choose(write("keys.txt", keys));
        window->key();
        panels->choose(write("values.txt", values));
        window->value();
        panels->choose(output);
        window->converter();
    }

    std::unique_ptr<tools::MultiLangConverter> window;
};

TEST_F(Converter, TwoLinesEndedByNewlinesGiveThreeLinesTheLastPairingTwoEmptyTexts) {
    convert("a\nb\n", "x\ny\n", path("table"));
    EXPECT_EQ(contents(path("table.h")), "\"a\"=\"x\";\n\"b\"=\"y\";\n\"\"=\"\";\n");
    EXPECT_EQ(window->keys(), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(window->statusText().toStdString(), "Wrote 3 entries to " + path("table.h") + ".");
    EXPECT_TRUE(fakes.log->contains("Creat Succeed"));
    EXPECT_EQ(panels->requests[0].allowedTypes, std::vector<std::string>{"txt"});
    EXPECT_EQ(panels->requests[2].kind, "save");
    EXPECT_EQ(panels->requests[2].allowedTypes, std::vector<std::string>{"h"});
    // The header browser lists the folder the table went to.
    EXPECT_EQ(state::filepath, std::optional<std::string>(folder.string()));
}

TEST_F(Converter, PathsWithSpacesAndEscapeLikeCharactersOpenLikeAnyOther) {
    for (const std::string name : {"my lists/keys.txt", "50%25 done/k%20.txt", "#1 & ü/keys.txt"}) {
        SCOPED_TRACE(name);
        panels->choose(write(name, "one\ntwo"));
        window->key();
        EXPECT_EQ(window->keys(), (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(window->keyPathText().toStdString(), path(name));
        EXPECT_TRUE(fakes.log->contains("file opened " + path(name) + "\n"));
    }
}

TEST_F(Converter, TheOutputIsExactlyTheChosenFileWithDotHAddedOnce) {
    struct Case {
        std::string chosen;
        std::string written;
    };
    const std::vector<Case> cases = {{"strings", "strings.h"},
                                     {"strings.h", "strings.h"},
                                     {"in a folder/strings 2", "in a folder/strings 2.h"},
                                     {"strings.txt", "strings.txt.h"}};
    fs::create_directory(folder / "in a folder");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        convert("k", "v", path(c.chosen));
        EXPECT_EQ(contents(path(c.written)), "\"k\"=\"v\";\n");
    }
    EXPECT_FALSE(fs::exists(folder / "strings.h.h"));
}

TEST_F(Converter, AFolderIsNeverTakenForTheOutputFile) {
    fs::create_directory(folder / "headers.h");
    fs::create_directory(folder / "headers");
    for (const std::string& chosen : {path("headers.h"), path("headers") + "/"}) {
        SCOPED_TRACE(chosen);
        convert("k", "v", chosen);
        EXPECT_TRUE(fs::is_directory(folder / "headers.h"));
        EXPECT_TRUE(fs::is_empty(folder / "headers.h"));
        EXPECT_TRUE(window->statusText().startsWith("Not written"));
        EXPECT_FALSE(fakes.log->contains("Creat Succeed"));
    }
}

TEST_F(Converter, AFileThatCannotBeCreatedIsReportedAsAFailure) {
    convert("k", "v", path("no such folder/strings"));
    EXPECT_FALSE(fs::exists(folder / "no such folder"));
    EXPECT_TRUE(fakes.log->contains("Creat Fail"));
    EXPECT_FALSE(fakes.log->contains("Creat Succeed"));
    EXPECT_TRUE(window->statusText().startsWith(QString::fromStdString("Not written: " + path("no such folder/strings.h"))));
    EXPECT_EQ(state::filepath, std::nullopt);
}

TEST_F(Converter, ConvertingTwiceReplacesTheFile) {
    convert("first\nsecond\nthird", "1\n2\n3", path("t.h"));
    convert("only", "one", path("t.h"));
    EXPECT_EQ(contents(path("t.h")), "\"only\"=\"one\";\n");
}

TEST_F(Converter, QuotesAndBackslashesAreEscapedSoTheTableReadsBack) {
    const std::vector<std::string> keys = {"say \"hi\"", "C:\\path\\", "cr\r", "plain", "\\\"", "ü 值"};
    const std::vector<std::string> values = {"\"", "a\\nb", "end\r", "", "\\", "%@ %d {}"};
    std::string keyText, valueText;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keyText += (i ? "\n" : "") + keys[i];
        valueText += (i ? "\n" : "") + values[i];
    }
    convert(keyText, valueText, path("t"));

    const auto parsed = platform::parseStringsText(contents(path("t.h")));
    EXPECT_TRUE(parsed.problems.empty());
    ASSERT_EQ(parsed.entries.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(parsed.entries.at(keys[i]), values[i]) << i;
}

TEST_F(Converter, AShorterValueListConvertsEveryKeyAndSaysHowManyHadNone) {
    convert("a\nb\nc\nd", "x\ny", path("t"));
    EXPECT_EQ(contents(path("t.h")), "\"a\"=\"x\";\n\"b\"=\"y\";\n\"c\"=\"\";\n\"d\"=\"\";\n");
    EXPECT_TRUE(window->statusText().endsWith("2 keys had no value."));

    const auto table = tools::buildStringsTable({"a"}, {"x", "y", "z"});
    EXPECT_EQ(table.text, "\"a\"=\"x\";\n");
    EXPECT_EQ(table.keysWithoutValue, 0u);
}

TEST_F(Converter, AnUnreadableOrNonUtf8ListBecomesEmptyAndTheWindowSaysWhy) {
    panels->choose(write("keys.txt", "a\nb"));
    window->key();
    ASSERT_EQ(window->keys().size(), 2u);

    for (const std::string& chosen : {write("latin1.txt", "caf\xE9\n"), path("gone.txt"), folder.string()}) {
        SCOPED_TRACE(chosen);
        panels->choose(chosen);
        window->key();
        EXPECT_TRUE(window->keys().empty());
        EXPECT_EQ(window->keyPathText().toStdString(), chosen);
        EXPECT_TRUE(window->statusText().startsWith(QString::fromStdString("Unreadable: " + chosen)));
        EXPECT_GT(window->statusText().size(), QString::fromStdString("Unreadable: " + chosen).size());
    }
    // The output is still written, and holds nothing.
    panels->choose(path("empty"));
    window->converter();
    EXPECT_TRUE(fs::exists(path("empty.h")));
    EXPECT_EQ(contents(path("empty.h")), "");
}

TEST_F(Converter, CancelledPanelsLeaveTheListsAsTheyWere) {
    panels->choose(write("keys.txt", "a"));
    window->key();
    panels->cancel();
    window->key();
    panels->answers.push_back({7, {}});  // neither OK nor cancel: nothing happens
    window->value();
    panels->cancel();
    window->converter();
    EXPECT_EQ(window->keys(), std::vector<std::string>{"a"});
    EXPECT_EQ(window->keyPathText().toStdString(), path("keys.txt"));
    EXPECT_TRUE(fakes.log->contains("Cancel button was pressed"));
    EXPECT_TRUE(fakes.log->contains("Cancel"));
    EXPECT_EQ(std::count(fakes.log->lines.begin(), fakes.log->lines.end(), "Cancel button was pressed"), 1);
}

}  // namespace
}  // namespace kestrel::testing
