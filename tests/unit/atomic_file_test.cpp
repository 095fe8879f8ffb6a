// The one writer of the user's files (platform/posix/atomic_file.h) on a temporary
// folder: what replaces what, the permissions kept, and every failure leaving the old
// file byte for byte with nothing beside it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/atomic_file.h"
#include "support/file_size_limit.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder of its own and a fixed umask, and puts both back afterwards. The
// helpers prepare and inspect files with the standard library alone, so the writer under test
// never vouches for its own result.
class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrel-atomic-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so it needs the string's own buffer; only
        // afterwards does `pattern` hold the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Pinned so that the mode of a new file doesn't depend on who runs the test: 0666 without
        // 022 is 0644.
        previousUmask = ::umask(022);
    }
    void TearDown() override {
        ::umask(previousUmask);
        // With an error code remove_all doesn't throw, so a failed clean-up can't fail the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary: it is closed at the end of this statement, so the bytes are
        // in the file before the path is returned.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return path(name);
    }
    // A file that can't be opened reads as empty text, the same as an empty file.
    static std::string contents(const std::string& file) {
        std::stringstream bytes;
        bytes << std::ifstream(file, std::ios::binary).rdbuf();
        return bytes.str();
    }
    static unsigned mode(const std::string& file) { return static_cast<unsigned>(fs::status(file).permissions()); }
    // Counts direct entries only, hidden ones included; a subfolder is one entry whatever it
    // holds.
    std::size_t entries() const {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
        return count;
    }

    fs::path folder;
    mode_t previousUmask = 0;
};

TEST_F(AtomicFile, ReplacesTheFoldersEntryKeepingAReplacedFilesPermissions) {
    EXPECT_EQ(platform::writeFileAtomically(path("new.h"), "new"), std::nullopt);
    EXPECT_EQ(contents(path("new.h")), "new");
    EXPECT_EQ(mode(path("new.h")), 0644u) << "a new file: 0666 less the umask";

    write("private.xml", "old");
    // 0600 differs from the 0644 a new file would get, so permissions that are not carried over
    // show up.
    fs::permissions(path("private.xml"), fs::perms(0600));
    EXPECT_EQ(platform::writeFileAtomically(path("private.xml"), "replaced"), std::nullopt);
    EXPECT_EQ(contents(path("private.xml")), "replaced");
    EXPECT_EQ(mode(path("private.xml")), 0600u);

    fs::create_directory(folder / "elsewhere");
    const std::string target = write("elsewhere/target.h", "not ours");
    fs::create_symlink(target, folder / "link.h");
    EXPECT_EQ(platform::writeFileAtomically(path("link.h"), "ours"), std::nullopt);
    EXPECT_FALSE(fs::is_symlink(folder / "link.h"));
    EXPECT_EQ(contents(path("link.h")), "ours");
    EXPECT_EQ(contents(target), "not ours");
    // new.h, private.xml, elsewhere and link.h; target.h lies one level down and isn't counted.
    EXPECT_EQ(entries(), 4u) << "no temporary file is left";
}

TEST_F(AtomicFile, AFailedWriteLeavesTheOldFileAndNothingBesideIt) {
    const std::string old(3000, 'o');
    write("store.xml", old);
    fs::create_directory(folder / "a folder");
    {
        // 5000 new bytes don't fit under 2000. The old 3000 are written before the limit exists,
        // and the block ends it before the checks that follow.
        FileSizeLimit full(2000);
        const auto problem = platform::writeFileAtomically(path("store.xml"), std::string(5000, 'n'));
        ASSERT_TRUE(problem.has_value());
        EXPECT_FALSE(problem->empty());
    }
    EXPECT_EQ(contents(path("store.xml")), old);

    const auto onFolder = platform::writeFileAtomically(path("a folder"), "text");
    ASSERT_TRUE(onFolder.has_value());
    EXPECT_TRUE(fs::is_directory(folder / "a folder"));
    const auto noFolder = platform::writeFileAtomically(path("missing/x.h"), "text");
    ASSERT_TRUE(noFolder.has_value());
    EXPECT_NE(noFolder->english.find(path("missing")), std::string::npos) << noFolder->english;
    // store.xml and "a folder": the failed write to missing/x.h must not have created its folder
    // either.
    EXPECT_EQ(entries(), 2u) << "no temporary file is left";
}

}  // namespace
}  // namespace kestrel::testing
