// The strings-table converter window on temporary folders, with scripted file
// panels: reading the lists, the exact output file, the question before a file is
// replaced, the table's text, a write that fails, and what the window tells the user.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "platform/strings_file.h"
#include "tools/multi_lang_converter.h"
#include "support/file_size_limit.h"
#include "tools/strings_table_text.h"
#include "tools_fixture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// Drives the converter window through `key()`, `value()` and `converter()`, each of which takes
// its path from the next answer queued on the scripted panels. The first two read a list from a
// file in the temporary folder, and the third pairs the lists line by line and writes the table.
// The window keeps its lists between calls, so a test can queue just another output path and
// convert again. Results are checked in the bytes on disk, the status text, the log and the alerts
// shown.
class Converter : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        // Only the texts whose wording a test compares are given here. A key without an entry
        // comes back as the key itself, which is why some tests expect names such as
        // `converter_old_file_kept` in the status.
        fakes.strings->entries = {{"converter_written", "Wrote %@ entries to %@."},
                                  {"converter_keys_without_value", "%@ keys had no value."},
                                  {"converter_write_failed", "Not written: %@"},
                                  {"converter_values_without_key", "%@ values had no key."},
                                  {"converter_list_unreadable", "Unreadable: %@"}};
        window = std::make_unique<tools::MultiLangConverter>(panels);
    }

    // Reads both lists through the panels and converts to `output`.
    void convert(const std::string& keys, const std::string& values, const std::string& output) {
        // Each answer is queued just before the call that uses it up, so the order of choices and
        // calls must stay in step. Both list files are rewritten on every call, so a second
        // conversion starts from its own lists.
        panels->choose(write("keys.txt", keys));
        window->key();
        panels->choose(write("values.txt", values));
        window->value();
        panels->choose(output);
        window->converter();
    }

    // Built in `SetUp()` once the texts are in place. As a member of the derived fixture it is
    // destroyed before the fakes and the panels it works with.
    std::unique_ptr<tools::MultiLangConverter> window;
};

// The text is split at each newline, so "a\nb\n" gives "a", "b" and an empty third entry, and the
// values do the same. The empty pair is written and counted like the others, hence 3 entries.
TEST_F(Converter, TwoLinesEndedByNewlinesGiveThreeLinesTheLastPairingTwoEmptyTexts) {
    convert("a\nb\n", "x\ny\n", path("table"));
    EXPECT_EQ(contents(path("table.h")), "\"a\"=\"x\";\n\"b\"=\"y\";\n\"\"=\"\";\n");
    EXPECT_EQ(window->keys(), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(window->statusText().toStdString(), "Wrote 3 entries to " + path("table.h") + ".");
    EXPECT_TRUE(fakes.log->contains("Creat Succeed"));
    // Requests are recorded in call order: 0 is the key list, 1 the value list and 2 the output
    // file.
    EXPECT_EQ(panels->requests[0].allowedTypes, std::vector<std::string>{"txt"});
    EXPECT_EQ(panels->requests[2].kind, "save");
    EXPECT_EQ(panels->requests[2].allowedTypes, std::vector<std::string>{"h"});
    // The header browser lists the folder the table went to.
    EXPECT_EQ(state::filepath, std::optional<std::string>(folder.string()));
}

// These names would change if a path were handled as a URL: "50%25 done" would turn into "50%
// done", and everything from "#" on would be cut off as a fragment.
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

// The ending is added unless the name already has it, and another extension is kept, so
// "strings.txt" becomes "strings.txt.h". The second case writes over the file of the first.
TEST_F(Converter, TheOutputIsExactlyTheChosenFileWithDotHAddedOnce) {
    struct Case {
        std::string chosen;
        std::string written;
    };
    const std::vector<Case> cases = {{"strings", "strings.h"},
                                     {"strings.h", "strings.h"},
                                     {"in a folder/strings 2", "in a folder/strings 2.h"},
                                     {"strings.txt", "strings.txt.h"}};
    // The converter makes no folders, so the one in the third case has to exist beforehand.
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
    // The first choice already ends in ".h" but names a folder, and the second ends in a slash and
    // so names no file. Both have to end as a reported failure with the folder untouched.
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
    // The status names the path with ".h" added, the file that was really tried, not the name that
    // was chosen.
    EXPECT_TRUE(window->statusText().startsWith(QString::fromStdString("Not written: " + path("no such folder/strings.h"))));
    // Only a table that was written moves `state::filepath`, so a failure does not send the header
    // browser to another folder.
    EXPECT_EQ(state::filepath, std::nullopt);
}

// The second table is the shorter one, 14 bytes after 40, so anything left over from the first
// would show at the end of the file.
TEST_F(Converter, ConvertingTwiceReplacesTheFile) {
    convert("first\nsecond\nthird", "1\n2\n3", path("t.h"));
    convert("only", "one", path("t.h"));
    EXPECT_EQ(contents(path("t.h")), "\"only\"=\"one\";\n");
}

TEST_F(Converter, QuotesAndBackslashesAreEscapedSoTheTableReadsBack) {
    // The keys must differ from one another, since the parsed table holds one entry per key. The
    // carriage returns belong to their entries, as only a newline separates them, and the value
    // "a\\nb" is four characters that must not come back as a line break.
    const std::vector<std::string> keys = {"say \"hi\"", "C:\\path\\", "cr\r", "plain", "\\\"", "ü 值"};
    const std::vector<std::string> values = {"\"", "a\\nb", "end\r", "", "\\", "%@ %d {}"};
    std::string keyText, valueText;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The newline goes before each entry except the first. One after the last entry would add
        // an empty seventh pair and break the count below.
        keyText += (i ? "\n" : "") + keys[i];
        valueText += (i ? "\n" : "") + values[i];
    }
    convert(keyText, valueText, path("t"));

    const auto parsed = platform::parseStringsText(contents(path("t.h")));
    EXPECT_TRUE(parsed.problems.empty());
    ASSERT_EQ(parsed.entries.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(parsed.entries.at(keys[i]), values[i]) << i;
}

// The key list sets the length of the table. Four keys against two values give four lines, the
// last two with empty values, while values beyond the last key are left out and only counted.
TEST_F(Converter, ListsOfDifferentLengthsConvertEveryKeyAndSayHowManyEntriesHadNoPartner) {
    convert("a\nb\nc\nd", "x\ny", path("t"));
    EXPECT_EQ(contents(path("t.h")), "\"a\"=\"x\";\n\"b\"=\"y\";\n\"c\"=\"\";\n\"d\"=\"\";\n");
    EXPECT_TRUE(window->statusText().endsWith("2 keys had no value.")) << window->statusText().toStdString();

    // The key list "a", "b" and the empty entry after its last newline: "v3" pairs
    // with that empty key, and "v4" has none.
    convert("a\nb\n", "v1\nv2\nv3\nv4", path("t"));
    EXPECT_EQ(contents(path("t.h")), "\"a\"=\"v1\";\n\"b\"=\"v2\";\n\"\"=\"v3\";\n");
    EXPECT_TRUE(window->statusText().endsWith("1 values had no key.")) << window->statusText().toStdString();
    // The status is made anew for each conversion, so the remark from the first one must be gone.
    EXPECT_FALSE(window->statusText().contains("keys had no value"));
}

TEST_F(Converter, AListIsReadWithoutItsByteOrderMarkAndLoggedByItsSizeNeverItsEntries) {
    // The literal is split after the byte order mark because "f" is a hex digit: written together,
    // it would be read as part of the last escape.
    panels->choose(write("keys.txt", "\xEF\xBB\xBF" "first_key\nsecond_key"));
    window->key();
    panels->choose(write("values.txt", "\xEF\xBB\xBF" "first value"));
    window->value();
    EXPECT_EQ(window->keys(), (std::vector<std::string>{"first_key", "second_key"}));
    EXPECT_EQ(window->values(), std::vector<std::string>{"first value"});
    // The size is that of the file, mark included: 3 bytes, then 9 for the first key, 1 for the
    // newline and 10 for the second key make 23.
    EXPECT_TRUE(fakes.log->contains("List read: 2 entries, 23 bytes"));
    for (const auto& line : fakes.log->lines) {
        EXPECT_EQ(line.find("first_key"), std::string::npos) << line;
        EXPECT_EQ(line.find("first value"), std::string::npos) << line;
    }
}

// The save panel saw only "strings" and could not know that "strings.h" would be replaced, so the
// converter has to ask for itself.
TEST_F(Converter, ANameWithoutDotHAsksBeforeReplacingTheFileThatWillBeWritten) {
    write("strings.h", "old");
    fakes.alerts->answers = {platform::kAlertSecondButton};  // Cancel
    convert("k", "v", path("strings"));
    ASSERT_EQ(fakes.alerts->shown.size(), 1u);
    const auto& question = fakes.alerts->shown[0];
    EXPECT_EQ(question.message, "snapshot_replace_question");  // the words of Snapshot Export
    EXPECT_EQ(question.informative, path("strings.h"));
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"snapshot_replace", "Cancel"}));
    // Buttons are counted from zero here, so 1 is "Cancel".
    EXPECT_EQ(question.defaultButton, 1u) << "Return keeps the file";
    EXPECT_EQ(contents(path("strings.h")), "old");
    EXPECT_FALSE(fakes.log->contains("Creat Succeed"));

    fakes.alerts->answers = {platform::kAlertFirstButton};  // Replace
    // The lists are still loaded from the refused conversion, so only the output path is queued.
    panels->choose(path("strings"));
    window->converter();
    EXPECT_EQ(contents(path("strings.h")), "\"k\"=\"v\";\n");

    // A name typed with its ".h" was asked about by the save panel itself, and a new
    // file needs no question.
    panels->choose(path("strings.h"));
    window->converter();
    panels->choose(path("fresh"));
    window->converter();
    // The count covers the whole test: one question refused and one accepted, with none added by
    // the last two conversions.
    EXPECT_EQ(fakes.alerts->shown.size(), 2u);
    EXPECT_TRUE(fs::exists(folder / "fresh.h"));
}

// Writing through the link would put the table into a file in another folder. The link itself is
// replaced by a regular file, and its target keeps its text.
TEST_F(Converter, ReplacingALinkReplacesTheLinksOwnEntryNeverTheFileItPointsTo) {
    const std::string target = write("elsewhere/target.h", "another folder's file");
    fs::create_symlink(target, folder / "strings.h");
    fs::create_symlink(folder / "nowhere.h", folder / "dangling.h");
    // The answers are used in order: the first replaces "strings.h", the second refuses for
    // "dangling.h".
    fakes.alerts->answers = {platform::kAlertFirstButton, platform::kAlertSecondButton};
    convert("k", "v", path("strings"));
    panels->choose(path("dangling"));
    window->converter();

    ASSERT_EQ(fakes.alerts->shown.size(), 2u) << "a link, even one to nothing, is a file of that name";
    EXPECT_EQ(contents(target), "another folder's file");
    EXPECT_FALSE(fs::is_symlink(folder / "strings.h"));
    EXPECT_EQ(contents(path("strings.h")), "\"k\"=\"v\";\n");
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.h"));
    // `exists` follows links, so this shows that nothing was created at the place the dangling
    // link points to.
    EXPECT_FALSE(fs::exists(folder / "nowhere.h"));
}

TEST_F(Converter, AWriteThatFailsLeavesTheOldFileByteForByteAndSaysSo) {
    const std::string old(2640, 'o');
    write("big.h", old);
    std::string keys, values;
    // Each table line, such as "key_000"="value_000"; with its newline, takes 23 bytes, so 400 of
    // them make 9200. That is well over the limit of 5120 set below, while the old file with 2640
    // bytes is under it.
    for (int i = 0; i < 400; ++i) {
        keys += fmt::format("{}key_{:03}", i ? "\n" : "", i);
        values += fmt::format("{}value_{:03}", i ? "\n" : "", i);
    }
    panels->choose(write("keys.txt", keys));
    window->key();
    panels->choose(write("values.txt", values));
    window->value();
    {
        // The lists are written and read before the limit starts, so it meets only the table. It
        // ends with this block, which lets the last conversion succeed.
        FileSizeLimit full(5120);  // the disk fills part of the way through the table
        panels->choose(path("big.h"));
        window->converter();
    }
    EXPECT_EQ(contents(path("big.h")), old);
    EXPECT_TRUE(fakes.log->contains("Creat Fail"));
    EXPECT_FALSE(fakes.log->contains("Creat Succeed"));
    const std::string status = window->statusText().toStdString();
    EXPECT_EQ(status.rfind("Not written: " + path("big.h"), 0), 0u) << status;
    EXPECT_TRUE(status.ends_with("converter_old_file_kept")) << status;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"big.h", "keys.txt", "values.txt"})) << "no half-written file is left";

    // With room again the same conversion replaces the file whole.
    panels->choose(path("big.h"));
    window->converter();
    EXPECT_EQ(contents(path("big.h")), tools::buildStringsTable(window->keys(), window->values()).text);
}

TEST_F(Converter, AnUnreadableOrNonUtf8ListBecomesEmptyAndTheWindowSaysWhy) {
    // A good list is loaded first, so that the empty list after the first failure shows the old
    // entries were dropped and not kept.
    panels->choose(write("keys.txt", "a\nb"));
    window->key();
    ASSERT_EQ(window->keys().size(), 2u);

    // Three different causes: a byte that starts a longer UTF-8 character but is followed by a
    // newline, a missing file, and a folder.
    for (const std::string& chosen : {write("latin1.txt", "caf\xE9\n"), path("gone.txt"), folder.string()}) {
        SCOPED_TRACE(chosen);
        panels->choose(chosen);
        window->key();
        EXPECT_TRUE(window->keys().empty());
        EXPECT_EQ(window->keyPathText().toStdString(), chosen);
        EXPECT_TRUE(window->statusText().startsWith(QString::fromStdString("Unreadable: " + chosen)));
        // Text longer than the prefix means that a reason follows the path, whatever its wording.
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
    // Whole lines are compared here: of the three panels that did not end with OK, just one logs
    // this sentence.
    EXPECT_EQ(std::count(fakes.log->lines.begin(), fakes.log->lines.end(), "Cancel button was pressed"), 1);
}

}  // namespace
}  // namespace kestrel::testing
