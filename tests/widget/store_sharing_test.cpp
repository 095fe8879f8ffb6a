// Two running copies of Kestrel on one store (two boards, one user): a copy that
// saves after the other merges the other's snapshots in instead of writing over them;
// the merge can be undone; and a store file another program broke in between is
// never overwritten. (tests/e2e/two_copies.sh runs two real programs.)

#include "app/saved_data.h"
#include "app/snapshot_context.h"
#include "app/store_coordinator.h"
#include "app/store_lock.h"
#include "saved_data_fixture.h"

namespace kestrel::widget_tests {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

Names names(const std::vector<protocol::SettingsSnapshot>& snapshots) {
    Names list;
    for (const auto& snapshot : snapshots) list.push_back(snapshot.name);
    return list;
}

class StoreSharingTest : public SavedDataTest {
public:
    Names storeNames() {
        app::SavedData reader;
        return names(reader.managedObjectContext()->snapshots());
    }
};

TEST_F(StoreSharingTest, ACopyThatSavesAfterTheOtherKeepsBothCopiesSnapshots) {
    app::SavedData first, second;
    auto* a = first.managedObjectContext();
    auto* b = second.managedObjectContext();
    ASSERT_TRUE(a && b);
    a->take(snapshotNamed("Left arm"));
    b->take(snapshotNamed("Right arm"));
    first.saveAction();
    second.saveAction();
    // The saving copy's own snapshots first, the other's after them.
    EXPECT_EQ(storeNames(), (Names{"Right arm", "Left arm"}));
    EXPECT_EQ(names(b->snapshots()), storeNames()) << "the second copy shows the merge";
    EXPECT_FALSE(b->hasChanges());
    EXPECT_TRUE(services.log->contains("The store was saved by another Kestrel since this one read it: 1 of its "
                                       "snapshots added, 0 it deleted removed (" + storeFile().string() + ")"));

    // The first copy deletes what it had; the second renames its own: both stand.
    a->remove({0});
    first.saveAction();
    b->rename(0, "Right wrist");
    second.saveAction();
    EXPECT_EQ(storeNames(), (Names{"Right wrist"}));

    // Undo takes the merge back like any change; saving again writes what is shown.
    b->take(snapshotNamed("Gripper"));
    first.managedObjectContext()->take(snapshotNamed("Base"));
    first.saveAction();
    second.saveAction();
    EXPECT_EQ(names(b->snapshots()), (Names{"Right wrist", "Gripper", "Base"}));
    EXPECT_EQ(b->undoManager()->undoText().toStdString(), "snapshot_merge");
    b->undoManager()->undo();
    EXPECT_EQ(names(b->snapshots()), (Names{"Right wrist", "Gripper"}));
    second.saveAction();
    EXPECT_EQ(storeNames(), (Names{"Right wrist", "Gripper"}));
    EXPECT_TRUE(services.alerts->shown.empty());
}

TEST_F(StoreSharingTest, ASnapshotTheOtherCopySavedUnderANameInUseHereIsNumbered) {
    app::SavedData first, second;
    auto* a = first.managedObjectContext();
    auto* b = second.managedObjectContext();
    ASSERT_TRUE(a && b);
    auto armAt = [](int hour) {
        auto snapshot = snapshotNamed("Arm");
        snapshot.taken += std::chrono::hours(hour);
        return snapshot;
    };
    a->take(armAt(9));
    b->take(armAt(10));
    first.saveAction();
    second.saveAction();
    EXPECT_EQ(storeNames(), (Names{"Arm", "Arm (2)"}));
    EXPECT_EQ(b->snapshots()[1].taken, armAt(9).taken) << "the first copy's Arm, numbered";
}

TEST_F(StoreSharingTest, AStoreBrokenSinceItWasReadIsNotOverwrittenAndAHeldLockFailsTheSave) {
    app::SavedData saved;
    auto* context = saved.managedObjectContext();
    ASSERT_NE(context, nullptr);
    context->take(snapshotNamed("A"));
    write(storeFile(), "written over by another program");
    saved.saveAction();
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].message, "save_failed");
    EXPECT_NE(services.alerts->shown[0].informative.find("changed since Kestrel read it"), std::string::npos)
        << services.alerts->shown[0].informative;
    EXPECT_EQ(contents(storeFile()), "written over by another program");
    EXPECT_TRUE(context->hasChanges());

    // A copy stopped in the middle of a save holds the lock: this save waits a while,
    // then fails and says why, and the file is left alone.
    fs::remove(storeFile());
    {
        app::StoreLock held(app::storeLockPath(storeFile().string()));
        ASSERT_FALSE(held.problem());
        saved.saveAction();
    }
    ASSERT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_NE(services.alerts->shown[1].informative.find("another running Kestrel holds the store's lock"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(storeFile()));
    // Taken away while Kestrel ran: nothing to merge with, the copy's own snapshots are written.
    saved.saveAction();
    EXPECT_EQ(storeNames(), (Names{"A"}));
}

}  // namespace
}  // namespace kestrel::widget_tests
