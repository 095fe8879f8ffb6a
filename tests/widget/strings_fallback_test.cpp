// A strings file that is missing or cannot be read: the window shows the English
// texts built into the program, and one alert names the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/builtin_strings.h"
#include "platform/fakes/fakes.h"
#include "platform/services.h"
#include "platform/text_format.h"
#include "platform/strings_file.h"

namespace kestrel::widget_tests {
namespace {

namespace fs = std::filesystem;

// Checks the English texts built into the program against the English file, then loads tables from
// paths that fail and from one that works. Loading never raises the alert itself: it returns the
// table with the unreadable path, and a separate call reports that path later. The two English
// tables have to be equal, so a text changed in one must be changed in the other.
TEST(StringsFallback, TheBuiltInEnglishTableIsTheOneBesideTheProgram) {
    const auto parsed = platform::parseStringsText(app::builtInEnglishStrings());
    EXPECT_TRUE(parsed.problems.empty());
    const auto file = platform::FileStringsTable::load(platform::stringsPath(KESTREL_RESOURCE_DIR, "en"));
    EXPECT_EQ(parsed.entries, file.entries());
}

TEST(StringsFallback, AnUnreadableFileGivesTheEnglishTextsAndOneAlertNamingIt) {
    const fs::path folder = fs::temp_directory_path() / "kestrel-strings-fallback";
    fs::create_directories(folder);
    const fs::path garbage = folder / "Localizable.strings";
    std::ofstream(garbage) << "\x01\x02 not a strings table";
    // Three ways to fail: no such file, a folder in place of a file, and a file that opens but
    // doesn't parse.
    const std::string cases[] = {"/nonexistent/zh-Hant.lproj/Localizable.strings", folder.string(), garbage.string()};
    for (const auto& path : cases) {
        // Fresh fakes each time round, so the alert count starts at zero.
        platform::fakes::FakeServices fakes;
        const auto loaded = app::loadStringsTable(path);
        platform::services().strings = loaded.table;
        // A key without an entry comes back as itself, so a different text proves that the table
        // has it.
        EXPECT_NE(platform::localized("motor_tarn"), "motor_tarn") << path;
        EXPECT_NE(platform::localized("Please_choose_COM_Port_and_Connect_to_device"),
                  "Please_choose_COM_Port_and_Connect_to_device");
        ASSERT_EQ(loaded.unreadable, path);
        EXPECT_TRUE(fakes.alerts->shown.empty()) << "the alert comes once the window is up";
        app::reportUnreadableStrings(*loaded.unreadable);
        ASSERT_EQ(fakes.alerts->shown.size(), 1u) << path;
        EXPECT_NE(fakes.alerts->shown[0].informative.find(path), std::string::npos)
            << fakes.alerts->shown[0].informative;
    }
    fs::remove_all(folder);
}

TEST(StringsFallback, AReadableFileIsUsed) {
    const auto path = platform::stringsPath(KESTREL_RESOURCE_DIR, "zh-Hant");
    const auto loaded = app::loadStringsTable(path);
    EXPECT_FALSE(loaded.unreadable);
    const auto zh = platform::FileStringsTable::load(path);
    EXPECT_EQ(loaded.table->localized("motor_tarn"), zh.localized("motor_tarn"));
    // Without this, the comparison above would also pass if both tables lacked the key.
    EXPECT_NE(zh.localized("motor_tarn"), "motor_tarn");
}

}  // namespace
}  // namespace kestrel::widget_tests
