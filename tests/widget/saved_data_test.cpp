// The saved-data store: made on first use in $XDG_DATA_HOME/org.kestrel.Kestrel,
// presenting its setup errors on every use, never overwriting a store file it cannot
// read, keeping the last good file when a save fails, and the quit check.

#include <set>

#include "app/saved_data.h"
#include "app/snapshot_context.h"
#include "protocol/settings_snapshot.h"
#include "saved_data_fixture.h"
#include "support/file_size_limit.h"

namespace kestrel::widget_tests {
namespace {

using Reply = app::SavedData::TerminateReply;
using kestrel::testing::FileSizeLimit;
namespace fs = std::filesystem;

// Takes the saved-data store through first use, failed setup, unreadable files, quitting and
// interrupted saves, with real files below a temporary data home. Building a SavedData touches
// nothing; the first request for its context, or the first save, makes the folder and the file.
// Snapshots taken into the context count as changes until a save has written them. Alerts go to a
// double that records them and replies from a list, so the answers must be in place before the
// call that asks. A second SavedData plays the next run and knows only what is on disk.
TEST_F(SavedDataTest, TheFirstSaveMakesTheFolderAndTheFileAndTheNextRunReadsThem) {
    {
        app::SavedData saved;
        EXPECT_FALSE(fs::exists(dataHome())) << "nothing is made before the store is used";
        // Saving with nothing taken yet still sets up the store, so the file exists before there
        // is any snapshot.
        saved.saveAction();
        EXPECT_TRUE(fs::is_directory(dataFolder()));
        EXPECT_TRUE(fs::is_regular_file(storeFile()));
        auto* context = saved.managedObjectContext();
        ASSERT_NE(context, nullptr);
        // Quotes, an ampersand and angle brackets all have a meaning in XML, so the name comes
        // back unchanged only if it is escaped on writing and unescaped on reading.
        ASSERT_TRUE(context->take(snapshotNamed("Wrist \"left\" & <right>")));
        EXPECT_TRUE(context->hasChanges());
        saved.saveAction();
        EXPECT_FALSE(context->hasChanges());
        EXPECT_TRUE(fs::is_regular_file(storeFile()));
    }
    app::SavedData again;
    auto* context = again.managedObjectContext();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->snapshots().size(), 1u);
    EXPECT_EQ(context->snapshots()[0], snapshotNamed("Wrist \"left\" & <right>"));
    EXPECT_TRUE(services.alerts->shown.empty());
}

// A failed setup is not remembered as final: each of the three calls tries again and presents its
// own alert, which makes three in all.
TEST_F(SavedDataTest, AFileWhereTheFolderShouldBeIsPresentedOnEveryUse) {
    write(dataFolder(), "not a folder");
    app::SavedData saved;
    EXPECT_EQ(saved.managedObjectContext(), nullptr);
    saved.saveAction();
    EXPECT_EQ(saved.windowWillReturnUndoManager(), nullptr);
    ASSERT_EQ(services.alerts->shown.size(), 3u);
    const std::string reason = "Expected a folder to store application data, found a file (" + dataFolder().string() + ").";
    for (const auto& alert : services.alerts->shown) {
        EXPECT_EQ(alert.message, "Failed to initialize the application's saved data");
        EXPECT_EQ(alert.informative, reason);
    }
    ASSERT_TRUE(saved.lastPresentedError());
    EXPECT_EQ(saved.lastPresentedError()->domain, "YOUR_ERROR_DOMAIN");
    EXPECT_EQ(saved.lastPresentedError()->code, 9999);
    // The file in the way belongs to someone else and keeps its contents.
    EXPECT_EQ(contents(dataFolder()), "not a folder");
    // The quit sequence never makes the store, so it asks nothing.
    EXPECT_EQ(saved.applicationShouldTerminate(), Reply::TerminateNow);
    EXPECT_EQ(services.alerts->shown.size(), 3u);
}

TEST_F(SavedDataTest, AFolderThatCannotBeMadeIsPresentedWithTheUnderlyingError) {
    // One level higher than in the test before: here the data home itself is a file, so making the
    // folder below it fails, instead of a file being found in the folder's place.
    write(dataHome(), "a file where the data home should be");
    app::SavedData saved;
    EXPECT_EQ(saved.managedObjectContext(), nullptr);
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    const auto& alert = services.alerts->shown[0];
    EXPECT_EQ(alert.message, "Failed to initialize the application's saved data");
    // rfind with position 0 can match only at the start, so this checks how the text begins. What
    // follows depends on the system's error, of which only the path is checked.
    EXPECT_EQ(alert.informative.rfind("There was an error creating or loading the application's saved data.", 0), 0u)
        << alert.informative;
    EXPECT_NE(alert.informative.find(dataFolder().string()), std::string::npos) << alert.informative;
}

TEST_F(SavedDataTest, AStoreFileThatCannotBeReadCanBeLeftAsItIsToWorkWithoutSaving) {
    const std::string good = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<kestrel-store version=\"1\">\n"
                           "  <snapshot name=\"A\" taken=\"2026-12-18T09:00:00Z\" servoId=\"3\">\n";
        for (int item = 1; item <= 15; ++item) {
            text += "    <setting item=\"" + std::to_string(item) + "\" value=\"" +
                    std::to_string(kServo[static_cast<std::size_t>(item - 1)]) + "\"/>\n";
        }
        return text + "  </snapshot>\n</kestrel-store>\n";
    }();
    // Replaces the first match only, and throws if the text is not found, so a change to the good
    // file cannot quietly turn a case into a readable one.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each entry after the first breaks the good file in one place. The pattern for the newer
    // version includes the closing bracket, which keeps it from matching the XML declaration. The
    // repeated item 8 has the value 301, which is in range, so only the repetition can be the
    // complaint.
    const struct {
        const char* what;
        std::string file;
        std::string problem;
    } cases[] = {
        {"not XML", "{\"format\": \"json\"}\n", "line 1"},
        {"broken XML", replaced("</snapshot>", "</snap>"), "line 19"},
        {"another root", replaced("kestrel-store version", "other version"), "expected <kestrel-store>"},
        {"a newer version", replaced("version=\"1\">", "version=\"2\">"), "store version 2 is not supported"},
        {"a value out of range", replaced("item=\"8\" value=\"300\"", "item=\"8\" value=\"513\""), "513 is outside 0~512"},
        {"a missing setting", replaced("    <setting item=\"9\" value=\"32\"/>\n", ""), "no setting item 9"},
        {"a setting twice", replaced("    <setting item=\"9\"", "    <setting item=\"8\" value=\"301\"/>\n    <setting item=\"9\""),
         "setting item 8 appears twice"},
        {"a bad time", replaced("09:00:00Z", "9 o'clock"), "line 3"},
        {"a name with a control character", replaced("name=\"A\"", "name=\"A&#x1;\""), "line 3"},
    };
    for (const auto& c : cases) {
        services.alerts->shown.clear();
        // Clears the last round's store and lock, so that the count of files at the end covers
        // this round alone.
        fs::remove_all(dataFolder());
        write(storeFile(), c.file);
        app::SavedData saved;
        // "Leave it, work without saving": the snapshots can be used, but not saved.
        services.alerts->answers = {platform::kAlertSecondButton};
        auto* context = saved.managedObjectContext();
        ASSERT_NE(context, nullptr) << c.what;
        ASSERT_EQ(services.alerts->shown.size(), 1u) << c.what;
        const auto& question = services.alerts->shown[0];
        EXPECT_EQ(question.message, "Failed to initialize the application's saved data") << c.what;
        EXPECT_NE(question.informative.find(storeFile().string()), std::string::npos) << c.what << ": " << question.informative;
        EXPECT_NE(question.informative.find(c.problem), std::string::npos) << c.what << ": " << question.informative;
        // The order of the buttons gives the answers their meaning: the second one leaves the file
        // alone.
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"store_move_aside", "store_leave_alone"})) << c.what;
        // Gives the save something to write; the refusal must then come as an alert and not as a
        // silent loss.
        context->take(snapshotNamed("Not saved"));
        saved.saveAction();
        ASSERT_EQ(services.alerts->shown.size(), 2u) << c.what;
        EXPECT_EQ(services.alerts->shown[1].message, "save_failed") << c.what;
        EXPECT_NE(services.alerts->shown[1].informative.find("Kestrel is working without saving"), std::string::npos)
            << c.what;
        // Neither the failed load nor the refused save may change a byte of the file.
        EXPECT_EQ(contents(storeFile()), c.file) << c.what;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dataFolder())) ++files;
        EXPECT_EQ(files, 2u) << c.what << ": the store file and its lock, nothing else";
    }
}

// The other answer to the same question: the first button renames the unreadable file and carries
// on with an empty store that can be saved.
TEST_F(SavedDataTest, AStoreFileThatCannotBeReadCanBeMovedAsideForAnEmptyStore) {
    const std::string broken = "<kestrel-store version=\"1\"><snapshot";
    write(storeFile(), broken);
    app::SavedData saved;
    services.alerts->answers = {platform::kAlertFirstButton};
    auto* context = saved.managedObjectContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->snapshots().empty());
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dataFolder())) {
        if (entry.path().filename().string().starts_with("Kestrel.xml.unreadable-")) aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u) << "moved aside once, under a name with the time in it";
    // The time in the name differs on every run, so only the length is compared, against a sample
    // with eight digits, a dash and six digits.
    EXPECT_EQ(aside[0].filename().string().size(), std::string("Kestrel.xml.unreadable-20261218-174005").size());
    EXPECT_EQ(contents(aside[0]), broken) << "kept byte for byte";
    EXPECT_TRUE(services.log->contains("The store file that cannot be read was moved to " + aside[0].string()));

    context->take(snapshotNamed("A"));
    saved.saveAction();
    EXPECT_FALSE(context->hasChanges());
    // Opened while the first store is still alive. The alert count below stays at one, so the lock
    // file does not make a second store in the same process complain.
    app::SavedData again;
    ASSERT_NE(again.managedObjectContext(), nullptr);
    // Just the new snapshot: nothing was salvaged from the broken file.
    EXPECT_EQ(again.managedObjectContext()->snapshots().size(), 1u);
    EXPECT_EQ(services.alerts->shown.size(), 1u);
}

// Three states of the store give the same reply: not used yet, used without changes, and changed
// but able to save.
TEST_F(SavedDataTest, QuittingAsksNothingBeforeTheStoreIsUsedOrWithoutChanges) {
    app::SavedData saved;
    EXPECT_EQ(saved.applicationShouldTerminate(), Reply::TerminateNow);
    EXPECT_FALSE(fs::exists(dataHome())) << "the quit sequence does not make the store";

    auto* context = saved.managedObjectContext();
    ASSERT_NE(context, nullptr);
    // Asking for the context has already made the file; otherwise reading its time would throw.
    const auto written = fs::last_write_time(storeFile());
    EXPECT_EQ(saved.applicationShouldTerminate(), Reply::TerminateNow);
    EXPECT_EQ(fs::last_write_time(storeFile()), written) << "nothing to save, nothing written";

    // Changes are saved on the way out, without a question.
    context->take(snapshotNamed("A"));
    EXPECT_EQ(saved.applicationShouldTerminate(), Reply::TerminateNow);
    // The quit check did the saving itself, as no saveAction was called, so the next run must find
    // the snapshot.
    app::SavedData again;
    ASSERT_NE(again.managedObjectContext(), nullptr);
    EXPECT_EQ(again.managedObjectContext()->snapshots().size(), 1u);
    EXPECT_TRUE(services.alerts->shown.empty());
}

// The save is made to fail in the same way in both rounds; only the answer to the second alert
// decides whether the quit goes on.
TEST_F(SavedDataTest, ASaveThatFailsWhileQuittingAsksWhetherToQuitAnyway) {
    const struct {
        int answer;
        Reply reply;
    } cases[] = {{platform::kAlertFirstButton, Reply::TerminateNow}, {platform::kAlertSecondButton, Reply::TerminateCancel}};
    for (const auto& c : cases) {
        services.alerts->shown.clear();
        // The last round left a plain file where the folder belongs. Unless it is removed, setup
        // would fail here and there would be no context.
        fs::remove_all(dataHome());
        app::SavedData saved;
        auto* context = saved.managedObjectContext();
        ASSERT_NE(context, nullptr);
        context->take(snapshotNamed("A"));
        // The folder is taken away behind the program's back: the save cannot be written.
        fs::remove_all(dataFolder());
        write(dataFolder(), "in the way");
        // Two alerts come in turn, so two answers are needed: the first closes the report of the
        // failed save, the second replies to the quit question.
        services.alerts->answers = {platform::kAlertFirstButton, c.answer};
        EXPECT_EQ(saved.applicationShouldTerminate(), c.reply) << c.answer;
        ASSERT_EQ(services.alerts->shown.size(), 2u);
        EXPECT_EQ(services.alerts->shown[0].message, "save_failed");
        EXPECT_NE(services.alerts->shown[0].informative.find(storeFile().string()), std::string::npos);
        const auto& question = services.alerts->shown[1];
        EXPECT_EQ(question.message, kQuitQuestion);
        EXPECT_EQ(question.informative, "Quitting now will lose any changes you have made since the last successful save");
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"Quit anyway", "Cancel"}));
        // Holds for both answers: even when the quit goes ahead, the failed save must not mark the
        // changes as saved.
        EXPECT_TRUE(context->hasChanges()) << "the snapshot stays unsaved in the context";
    }
}

TEST_F(SavedDataTest, ASaveCutShortKeepsTheLastGoodFile) {
    app::SavedData saved;
    auto* context = saved.managedObjectContext();
    ASSERT_NE(context, nullptr);
    context->take(snapshotNamed("Kept"));
    saved.saveAction();
    // Serves both as the text to compare with afterwards and as the measure for the size limit.
    const std::string lastGood = contents(storeFile());
    ASSERT_FALSE(lastGood.empty());

    for (int i = 0; i < 20; ++i) context->take(snapshotNamed("Lost " + std::to_string(i)));
    {
        // Leaves room for 100 bytes more than the last good file. Twenty further snapshots with
        // fifteen settings each need far more, so the write runs out part way. The limit ends with
        // this block, which lets the later save succeed.
        FileSizeLimit full(lastGood.size() + 100);
        saved.saveAction();
    }
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].message, "save_failed");
    EXPECT_EQ(contents(storeFile()), lastGood);
    EXPECT_TRUE(context->hasChanges());
    // The partly written file must be gone as well; only the store and its lock may remain.
    for (const auto& entry : fs::directory_iterator(dataFolder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Kestrel.xml" || name == "Kestrel.xml.lock") << name << " is left beside the store";
    }

    // With room again the same changes are saved.
    saved.saveAction();
    EXPECT_FALSE(context->hasChanges());
    app::SavedData again;
    ASSERT_NE(again.managedObjectContext(), nullptr);
    // The one kept snapshot and the twenty from the failed save, none lost and none doubled.
    EXPECT_EQ(again.managedObjectContext()->snapshots().size(), 21u);
}

// Leftovers are recognised by name and age together, and whatever fits only in part must stay.
TEST_F(SavedDataTest, ASaveRemovesTheTemporaryFilesOfSavesThatWereCutShort) {
    app::SavedData saved;
    auto* context = saved.managedObjectContext();
    ASSERT_NE(context, nullptr);
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The time is set after the writing, since writing would put it back to now. The size of 4096
    // bytes turns up again in the log line expected at the end.
    auto leave = [&](const std::string& name, fs::file_time_type when) {
        write(dataFolder() / name, std::string(4096, 'x'));
        fs::last_write_time(dataFolder() / name, when);
    };
    // The leftovers are laid down after the store was opened, so it is the save below that has to
    // remove them.
    leave(".Kestrel.xml.Ab12Cd", hourAgo);               // a save killed an hour ago
    leave("Kestrel.xml.Qw34Er", hourAgo);                // one of an earlier Kestrel
    // An hour ago plus two hours lies one hour ahead, so the file is newer than the save even if
    // the test runs slowly.
    leave(".Kestrel.xml.Zz99Yy", hourAgo + std::chrono::hours(2));  // written after this save began
    leave("Kestrel.xml.unreadable-20261218-174005", hourAgo);
    // Five characters at the end where a temporary name has six, so it is not taken for one.
    leave(".Kestrel.xml.Ab12C", hourAgo);
    leave("notes.txt", hourAgo);
    write(dataHome() / "elsewhere.txt", "kept");
    // The name has the right form, but this is a link to a file outside the folder. Both the link
    // and the file it points to must survive.
    fs::create_symlink(dataHome() / "elsewhere.txt", dataFolder() / ".Kestrel.xml.Link01");

    context->take(snapshotNamed("A"));
    saved.saveAction();
    EXPECT_FALSE(context->hasChanges());
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dataFolder())) left.insert(entry.path().filename().string());
    // Of the seven entries laid down, the two old temporary files are gone and five remain, beside
    // the store and its lock.
    EXPECT_EQ(left, (std::set<std::string>{"Kestrel.xml", "Kestrel.xml.lock", ".Kestrel.xml.Zz99Yy",
                                           "Kestrel.xml.unreadable-20261218-174005", ".Kestrel.xml.Ab12C", "notes.txt",
                                           ".Kestrel.xml.Link01"}));
    EXPECT_EQ(contents(dataHome() / "elsewhere.txt"), "kept");
    // Each removal is logged with path and size, so that a file that disappears can be accounted
    // for.
    for (const char* removed : {".Kestrel.xml.Ab12Cd", "Kestrel.xml.Qw34Er"}) {
        EXPECT_TRUE(services.log->contains("Removed " + (dataFolder() / removed).string() +
                                           ", a temporary file (4096 bytes) left by a save that was cut short"))
            << removed;
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
