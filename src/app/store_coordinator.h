#pragma once
// The store coordinator: the store file attached, and what it held when this Kestrel
// last read or wrote it. Several Kestrels may run at once on one store (one per
// board), so every read-and-write of the file happens under the store's lock, and a
// save first looks whether the file changed since this copy last had it: when
// another copy saved in between, its snapshots are merged with this copy's before
// the file is written, so neither copy's work is lost.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/snapshot_store_file.h"
#include "app/snapshot_store_merge.h"
#include "protocol/settings_snapshot.h"

namespace kestrel::app {

struct StoreCoordinator {
    std::string storePath;
    // What the file held when this copy last read or wrote it, and its stamp then.
    std::vector<protocol::SettingsSnapshot> saved;
    std::optional<StoreFileStamp> stamp;
    // Set when the user chose to keep working while the store file cannot be read:
    // why nothing can be saved.
    std::optional<platform::Message> notSaving;
};

// The lock file beside the store file.
std::string storeLockPath(const std::string& storePath);

struct StoreOpening {
    std::unique_ptr<StoreCoordinator> coordinator;  // none when the file cannot be read
    std::optional<platform::Message> unreadable;  // why the file cannot be read (it is left as it is)
    std::optional<platform::Message> error;       // any other reason there is no coordinator
};

// Attaches the store file at `storePath`: reads it, or, when there is none, writes an
// empty store, so that a file that cannot be written is found now, not at the first save.
StoreOpening openStore(const std::string& storePath);

// A store whose file cannot be read, used without saving (the file is left alone).
std::unique_ptr<StoreCoordinator> storeWithoutSaving(const std::string& storePath, const platform::Message& why);

// Renames the unreadable store file aside, with the time it was moved in its name
// ("Kestrel.xml.unreadable-20261218-174005"), and opens an empty store in its place.
// Nothing is deleted; the log names the new name.
StoreOpening moveStoreAsideAndOpen(const std::string& storePath);

struct StoreSave {
    std::optional<platform::Message> problem;  // the save failed; the file is as it was
    std::optional<StoreMerge> merge;      // another copy had saved: what was written
};

// Writes `ours` to the store, merged with what another copy saved since this one last
// had the file, first removing the temporary files of saves that were cut short. On
// success the coordinator holds what was written.
StoreSave saveStore(StoreCoordinator& coordinator, const std::vector<protocol::SettingsSnapshot>& ours);

}  // namespace kestrel::app
