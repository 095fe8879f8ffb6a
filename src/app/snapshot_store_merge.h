#pragma once
// Merging what another running Kestrel saved into this one's snapshots. Both started
// from the same store file (the base); since then this copy made its changes (ours)
// and the other saved its own (theirs, the file as it is now). Snapshots carry no
// identity of their own, so a snapshot is its whole value (name, time, servo,
// settings), and the lists are compared as collections of values:
// - a snapshot the other saved that the base did not hold is added here, at the end,
//   unless this copy holds the same one already;
// - a snapshot the other deleted is deleted here too, if this copy still holds it as
//   it was; one changed here (renamed) stays;
// - everything this copy did stands.
// Nothing either copy made is lost: a snapshot renamed in both copies is kept in both
// names. The added snapshots come last, in the order the other copy holds them.

#include <cstddef>
#include <vector>

#include "protocol/settings_snapshot.h"

namespace kestrel::app {

struct StoreMerge {
    std::vector<protocol::SettingsSnapshot> snapshots;
    std::size_t added = 0;    // from the other copy
    std::size_t removed = 0;  // because the other copy deleted them
};

StoreMerge mergeStoreChanges(const std::vector<protocol::SettingsSnapshot>& base,
                             const std::vector<protocol::SettingsSnapshot>& ours,
                             const std::vector<protocol::SettingsSnapshot>& theirs);

}  // namespace kestrel::app
