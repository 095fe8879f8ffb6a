#include "app/snapshot_store_merge.h"

#include <map>
#include <tuple>

namespace kestrel::app {

using protocol::SettingsSnapshot;

namespace {

using Snapshots = std::vector<SettingsSnapshot>;

// Snapshots in the order of their values, so that large stores merge in n log n.
struct ByValue {
    bool operator()(const SettingsSnapshot* a, const SettingsSnapshot* b) const {
        return std::tie(a->name, a->taken, a->servoId, a->settings) <
               std::tie(b->name, b->taken, b->servoId, b->settings);
    }
};

// How many times each value occurs in a list, which must outlive the counts.
class Counts {
public:
    explicit Counts(const Snapshots& snapshots) {
        for (const SettingsSnapshot& snapshot : snapshots) ++counts_[&snapshot];
    }
    // Takes one occurrence of `snapshot` away; false when there is none left.
    bool take(const SettingsSnapshot& snapshot) {
        const auto it = counts_.find(&snapshot);
        if (it == counts_.end() || it->second == 0) return false;
        --it->second;
        return true;
    }

private:
    std::map<const SettingsSnapshot*, std::size_t, ByValue> counts_;
};

// The snapshots of `from` left once each one of `taken` has been matched off (one
// for one: a snapshot held twice is taken away once per match), in the order of `from`.
Snapshots without(const Snapshots& from, const Snapshots& taken) {
    Counts remove(taken);
    Snapshots rest;
    for (const SettingsSnapshot& snapshot : from) {
        if (!remove.take(snapshot)) rest.push_back(snapshot);
    }
    return rest;
}

}  // namespace

StoreMerge mergeStoreChanges(const Snapshots& base, const Snapshots& ours, const Snapshots& theirs) {
    StoreMerge merge;
    const Snapshots deleted = without(base, theirs);
    Counts deletedByThem(deleted);  // points into `deleted`
    for (const SettingsSnapshot& snapshot : ours) {
        if (deletedByThem.take(snapshot)) ++merge.removed;
        else merge.snapshots.push_back(snapshot);
    }
    // What the other added, less what this copy added as well.
    for (SettingsSnapshot& added : without(without(theirs, base), without(ours, base))) {
        merge.snapshots.push_back(std::move(added));
        ++merge.added;
    }
    return merge;
}

}  // namespace kestrel::app
