// The file utility on a temporary folder: what each operation does on disk and the
// text it hands to its delegate, and the deletion that never removes anything but
// one regular file inside the folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tools/file_system.h"
#include "tools_fixture.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// Runs the file utility's create, read and delete operations on real files and checks three things
// for each: the return value, the state of the disk and the text passed to the delegate. The
// recorder below is that delegate and keeps the texts in the order they arrive. The fixture
// connects it before each test, and a test that looks at one operation at a time clears it in
// between. The reason for a failure is not part of the delegate's text and is read from
// `lastError()`.
class RecordedResults : public tools::FileSystemFunction {
public:
    void FileResult(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class FileUtility : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        // The utility reports to the fixture's own recorder. Each test gets a new fixture, so the
        // list of texts starts empty.
        files.setDelegate(&results);
    }
    tools::FileSystem files;
    RecordedResults results;
};

TEST_F(FileUtility, CreatesFoldersAndFilesAndSaysSucceedOnlyWhenItDid) {
    EXPECT_TRUE(files.CreatFolder(folder.string(), "sub"));
    EXPECT_TRUE(fs::is_directory(folder / "sub"));
    EXPECT_FALSE(files.CreatFolder(folder.string(), "sub"));          // already there
    EXPECT_FALSE(files.CreatFolder(path("missing"), "deeper"));       // no parents made
    EXPECT_FALSE(fs::exists(folder / "missing"));

    write("old.h", "old text");
    // Creating a file that already exists succeeds and leaves it with no content, so a caller that
    // wants to keep the old text must check first.
    EXPECT_TRUE(files.CreatFile(folder.string(), "old.h"));           // emptied
    EXPECT_EQ(contents(path("old.h")), "");
    EXPECT_FALSE(files.CreatFile(path("missing"), "new.h"));          // folder missing
    EXPECT_FALSE(files.CreatFile(folder.string(), "sub"));            // a folder is no file
    EXPECT_TRUE(fs::is_directory(folder / "sub"));

    // One text for each of the six calls above, in call order. The delegate is told only success
    // or failure, so a folder that exists and one whose parent is missing read the same.
    EXPECT_EQ(results.texts, (std::vector<std::string>{"Creat Folder Succeed", "Creat Folder Fail",
                                                       "Creat Folder Fail", "Creat Succeed", "Creat Fail",
                                                       "Creat Fail"}));
    EXPECT_FALSE(files.lastError().empty());
    // Every operation logs the full path first.
    EXPECT_TRUE(fakes.log->contains(path("missing") + "/new.h"));
}

// The bad files each break UTF-8 in another way: a lead byte with nothing after it, an encoded
// surrogate (ED A0 80 is U+D800), a slash spelled in two bytes, and a three-byte character missing
// its last byte.
TEST_F(FileUtility, ReadsUtf8TextAndFailsOnAnythingElse) {
    write("good.h", "\"k\"=\"\xE5\x80\xBC\";\n");
    write("latin1.h", "caf\xE9");
    write("surrogate.h", "\xED\xA0\x80");
    write("overlong.h", "\xC0\xAF");
    write("cut.h", "\xE5\x80");
    fs::create_directory(folder / "dir.h");

    EXPECT_EQ(files.ReadFile(folder.string(), "good.h").text, std::optional<std::string>("\"k\"=\"\xE5\x80\xBC\";\n"));
    for (const char* name : {"latin1.h", "surrogate.h", "overlong.h", "cut.h", "dir.h", "missing.h"}) {
        SCOPED_TRACE(name);
        // A failed read gives no text at all, which a caller can tell from the empty text of an
        // empty file.
        EXPECT_EQ(files.ReadFile(folder.string(), name).text, std::nullopt);
        EXPECT_EQ(results.texts.back(), "Read File Fail");
        EXPECT_FALSE(files.lastError().empty());
    }
}

TEST_F(FileUtility, DeletesOnlyOneRegularFileInsideTheFolder) {
    // This file lies one level above the folder handed to the utility, so the name "../outside.h"
    // leads to something real that could be lost.
    const fs::path outside = folder / "outside.h";
    write("outside.h", "keep");
    const fs::path inner = folder / "inner";
    write("inner/a.h", "a");
    write("inner/b.h", "b");
    fs::create_directory(inner / "sub.h");
    const std::string innerFolder = inner.string();

    struct Case {
        std::string name;
        std::vector<std::string> reported;  // what the delegate hears
    };
    // The name goes into the text as given, so an empty one leaves two spaces between "Delete" and
    // "is".
    const std::vector<Case> refused = {
        {"", {"Delete  is Fail"}},               // nothing selected: the folder itself
        {".", {"Delete . is Fail"}},
        {"..", {"Delete .. is Fail"}},
        {"../outside.h", {"Delete ../outside.h is Fail"}},
        {"sub.h/", {"Delete sub.h/ is Fail"}},
        {"sub.h", {"Delete sub.h is Fail"}},      // a folder, even one named like a header
        {"gone.h", {}},                           // missing: cannot be deleted, nothing said
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the texts of earlier refusals would be compared too.
        results.texts.clear();
        EXPECT_FALSE(files.DeleteFile(innerFolder, c.name));
        EXPECT_EQ(results.texts, c.reported);
    }
    // Looked at after all the refusals together: neither the folder named like a header, nor the
    // files inside, nor the one outside was touched.
    EXPECT_TRUE(fs::is_directory(inner / "sub.h"));
    EXPECT_TRUE(fs::exists(inner / "a.h"));
    EXPECT_TRUE(fs::exists(outside));

    results.texts.clear();
    EXPECT_TRUE(files.DeleteFile(innerFolder, "a.h"));
    EXPECT_EQ(results.texts, std::vector<std::string>{"Delete Succeed"});
    EXPECT_FALSE(fs::exists(inner / "a.h"));
    EXPECT_TRUE(fs::exists(inner / "b.h"));
    EXPECT_TRUE(fs::is_directory(inner));
}

// The delegate hears only that the deletion failed, so the log is where the reason is kept. The
// expected line is built after the call, when `lastError()` already belongs to this refusal.
TEST_F(FileUtility, ARefusedDeletionIsLoggedWithItsReason) {
    EXPECT_FALSE(files.DeleteFile(folder.string(), ""));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fakes.log->contains("Error removing file at path: " + files.lastError()));
}

}  // namespace
}  // namespace kestrel::testing
