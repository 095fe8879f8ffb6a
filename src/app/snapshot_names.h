#pragma once
// Names for snapshots joining a list in which no two share a name. A snapshot keeps
// its own name where that is free; otherwise it is numbered, "Arm (2)", "Arm (3)",
// shortened where needed so that the numbered name stays within the longest name a
// snapshot may have.

#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/settings_snapshot.h"

namespace kestrel::app {

class SnapshotNames {
public:
    // The names of the list the snapshots join.
    explicit SnapshotNames(std::span<const protocol::SettingsSnapshot> list);

    // Gives each joining snapshot a name no other has, taking the joiners' own free
    // names first (so that an "Arm (2)" among them is not numbered away by the
    // numbering of an "Arm"); returns how many were renamed.
    std::size_t nameJoining(std::span<protocol::SettingsSnapshot> joining);

private:
    std::string numbered(const std::string& name);

    std::unordered_set<std::string> used_;
    // The next number to try for a name, so that many joiners of one name are
    // numbered in one pass.
    std::unordered_map<std::string, unsigned> next_;
};

}  // namespace kestrel::app
