// Merging another running Kestrel's save into this one's snapshots: what either copy
// added is kept, a deletion by the other applies only to a snapshot this copy left
// as it was, and nothing is ever lost.

#include <gtest/gtest.h>

#include <string>

#include "app/snapshot_store_merge.h"

namespace kestrel::unit_tests {
namespace {

using protocol::SettingsSnapshot;
using Names = std::vector<std::string>;

SettingsSnapshot named(const std::string& name) {
    SettingsSnapshot snapshot;
    snapshot.name = name;
    snapshot.taken = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18};
    snapshot.servoId = 3;
    return snapshot;
}

std::vector<SettingsSnapshot> list(const Names& names) {
    std::vector<SettingsSnapshot> snapshots;
    for (const auto& name : names) snapshots.push_back(named(name));
    return snapshots;
}

TEST(StoreMerge, KeepsBothCopiesWorkAndAppliesTheOthersDeletionsOfWhatThisOneLeftAlone) {
    const struct {
        const char* what;
        Names base, ours, theirs, merged;
        std::size_t added, removed;
    } cases[] = {
        {"each took one", {}, {"A"}, {"B"}, {"A", "B"}, 1, 0},
        {"they took two after ours", {"S"}, {"S", "A"}, {"S", "B", "C"}, {"S", "A", "B", "C"}, 2, 0},
        {"they deleted one we kept as it was", {"S", "T"}, {"S", "T", "A"}, {"T"}, {"T", "A"}, 0, 1},
        {"they deleted one we renamed", {"S"}, {"S renamed"}, {}, {"S renamed"}, 0, 0},
        {"both renamed the same one", {"S"}, {"Ours"}, {"Theirs"}, {"Ours", "Theirs"}, 1, 0},
        {"both deleted the same one", {"S", "T"}, {"T"}, {"T"}, {"T"}, 0, 0},
        {"both took the same one", {}, {"A"}, {"A"}, {"A"}, 0, 0},
        {"we deleted one they kept", {"S", "T"}, {"T"}, {"S", "T", "B"}, {"T", "B"}, 1, 0},
        {"a name held twice, one deleted by them", {"D", "D"}, {"D", "D"}, {"D"}, {"D"}, 0, 1},
        {"they emptied the store", {"S", "T"}, {"S", "T", "A"}, {}, {"A"}, 0, 2},
    };
    for (const auto& c : cases) {
        const app::StoreMerge merge = app::mergeStoreChanges(list(c.base), list(c.ours), list(c.theirs));
        Names names;
        for (const auto& snapshot : merge.snapshots) names.push_back(snapshot.name);
        EXPECT_EQ(names, c.merged) << c.what;
        EXPECT_EQ(merge.added, c.added) << c.what;
        EXPECT_EQ(merge.removed, c.removed) << c.what;
    }
}

TEST(StoreMerge, SnapshotsDifferingOnlyInASettingAreDifferentSnapshots) {
    SettingsSnapshot before = named("Arm");
    SettingsSnapshot changed = before;
    changed.settings[7] = 300;
    // The other copy replaced "Arm" by a snapshot of the same name with other values.
    const auto merge = app::mergeStoreChanges({before}, {before}, {changed});
    ASSERT_EQ(merge.snapshots.size(), 1u);
    EXPECT_EQ(merge.snapshots[0], changed);
}

}  // namespace
}  // namespace kestrel::unit_tests
