/*
 * Gives snapshots that join a list names not yet in use, adding a number where a name is taken.
 * The used names and the next numbers persist in the object, so later calls also avoid the names
 * given out earlier.
 */
#include "app/snapshot_names.h"

#include <fmt/format.h>

namespace kestrel::app {

using protocol::SettingsSnapshot;

namespace {

// The first `characters` characters of valid UTF-8 text.
std::string leadingCharacters(const std::string& text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character, so
        // the cut never splits one.
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && seen++ == characters) return text.substr(0, i);
    }
    return text;
}

// `name` with " (number)" after it, within the longest name a snapshot may have.
std::string withNumber(const std::string& name, unsigned number) {
    const std::string suffix = fmt::format(" ({})", number);
    // The suffix is plain ASCII, so its bytes equal its characters: " (2)" takes 4 from the limit.
    return leadingCharacters(name, protocol::kMaxSnapshotNameLength - suffix.size()) + suffix;
}

}  // namespace

SnapshotNames::SnapshotNames(std::span<const SettingsSnapshot> list) {
    used_.reserve(list.size());
    for (const SettingsSnapshot& snapshot : list) used_.insert(snapshot.name);
}

std::size_t SnapshotNames::nameJoining(std::span<SettingsSnapshot> joining) {
    std::vector<SettingsSnapshot*> clashing;
    for (SettingsSnapshot& snapshot : joining) {
        // Of two joiners with the same free name, the first keeps it and the second is numbered.
        if (!used_.insert(snapshot.name).second) clashing.push_back(&snapshot);
    }
    for (SettingsSnapshot* snapshot : clashing) snapshot->name = numbered(snapshot->name);
    return clashing.size();
}

std::string SnapshotNames::numbered(const std::string& name) {
    unsigned& number = next_.try_emplace(name, 2).first->second;
    for (;; ++number) {
        std::string candidate = withNumber(name, number);
        if (used_.insert(candidate).second) {
            // The next joiner of this name starts past the number just used.
            ++number;
            return candidate;
        }
    }
}

}  // namespace kestrel::app
