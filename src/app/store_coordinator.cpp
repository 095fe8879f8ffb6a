#include "app/store_coordinator.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <span>
#include <system_error>

#include "app/snapshot_names.h"
#include "app/store_lock.h"
#include "platform/text_format.h"

namespace kestrel::app {

namespace fs = std::filesystem;
using protocol::SettingsSnapshot;

namespace {

std::string storeName(const std::string& storePath) { return fs::path(storePath).filename().string(); }

// A coordinator for the file at `storePath` that holds `saved`, as `stamp` says it was.
std::unique_ptr<StoreCoordinator> attached(const std::string& storePath, std::vector<SettingsSnapshot> saved,
                                           std::optional<StoreFileStamp> stamp) {
    return std::make_unique<StoreCoordinator>(StoreCoordinator{storePath, std::move(saved), stamp, std::nullopt});
}

// Reads the store file, or writes an empty one when there is none. Under the lock.
StoreOpening openLocked(const std::string& storePath) {
    StoreFileContents contents = readStoreFile(storePath);
    if (contents.error) return {nullptr, contents.error, std::nullopt};
    if (!contents.stamp) {
        if (auto problem = writeStoreFile(storePath, {})) return {nullptr, std::nullopt, problem};
        return {attached(storePath, {}, stampOf(storePath)), std::nullopt, std::nullopt};
    }
    return {attached(storePath, std::move(contents.snapshots), contents.stamp), std::nullopt, std::nullopt};
}

// The name the atomic writer gives its temporary file for the store, ".Kestrel.xml."
// and six letters or digits, or the name an earlier writer gave it (without the dot).
bool isTemporaryName(const std::string& entry, const std::string& store) {
    for (const std::string& prefix : {"." + store + ".", store + "."}) {
        if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix)) continue;
        if (std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                        [](unsigned char c) { return std::isalnum(c); })) {
            return true;
        }
    }
    return false;
}

// Removes the temporary files that saves of the store left behind when they were cut
// short (a kill, a crash): files named as the atomic writer names them beside the
// store, last changed before `before`.
void removeLeftoverTemporaryFiles(const std::string& storePath, std::chrono::system_clock::time_point before) {
    const fs::path folder = fs::path(storePath).parent_path();
    const std::string store = storeName(storePath);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!isTemporaryName(name, store)) continue;
        // Never through a link, and never a file a save may still be writing.
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const auto changed = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) +
                             std::chrono::nanoseconds(info.st_mtim.tv_nsec);
        if (changed >= before) continue;
        std::error_code removed;
        if (fs::remove(entry.path(), removed)) {
            platform::logf("Removed {}, a temporary file ({} bytes) left by a save that was cut short",
                           entry.path().string(), info.st_size);
        }
    }
}

// What is written when the file changed since this copy last had it; none when the
// copy's own snapshots can be written as they are.
std::optional<StoreMerge> mergeWithChanges(const StoreCoordinator& coordinator, const std::vector<SettingsSnapshot>& ours,
                                           std::optional<platform::Message>& problem) {
    const auto now = stampOf(coordinator.storePath);
    // Unchanged, or taken away (by the user, or moved aside by another copy): this
    // copy's snapshots are all there is to write.
    if (!now || now == coordinator.stamp) return std::nullopt;
    StoreFileContents theirs = readStoreFile(coordinator.storePath);
    if (theirs.error) {
        problem = *theirs.error + platform::verbatim("\n") +
                  platform::message("store_changed_unreadable",
                                    "The store file was changed since Kestrel read it, and cannot be read now; it has "
                                    "been left as it is.");
        return std::nullopt;
    }
    if (theirs.snapshots == coordinator.saved) return std::nullopt;
    StoreMerge merge = mergeStoreChanges(coordinator.saved, ours, theirs.snapshots);
    // The other copy's snapshots (at the end) join this one's list, in which no two
    // share a name.
    const std::span merged(merge.snapshots);
    const std::size_t kept = merged.size() - merge.added;
    SnapshotNames(merged.first(kept)).nameJoining(merged.subspan(kept));
    return merge;
}

}  // namespace

std::string storeLockPath(const std::string& storePath) { return storePath + ".lock"; }

StoreOpening openStore(const std::string& storePath) {
    const StoreLock lock(storeLockPath(storePath));
    if (lock.problem()) return {nullptr, std::nullopt, *lock.problem()};
    return openLocked(storePath);
}

std::unique_ptr<StoreCoordinator> storeWithoutSaving(const std::string& storePath, const platform::Message& why) {
    auto coordinator = attached(storePath, {}, std::nullopt);
    coordinator->notSaving = why;
    return coordinator;
}

StoreOpening moveStoreAsideAndOpen(const std::string& storePath) {
    const StoreLock lock(storeLockPath(storePath));
    if (lock.problem()) return {nullptr, std::nullopt, *lock.problem()};
    const std::string stem =
        storePath + ".unreadable-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
    std::string aside = stem;
    for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n) aside = fmt::format("{}-{}", stem, n);
    std::error_code moved;
    fs::rename(storePath, aside, moved);
    if (moved) {
        return {nullptr, std::nullopt,
                platform::message("store_cannot_move_aside", "%@ cannot be moved to %@: %@",
                                  {platform::verbatim(storePath), platform::verbatim(aside),
                                   platform::verbatim(moved.message())})};
    }
    platform::logf("The store file that cannot be read was moved to {}", aside);
    return openLocked(storePath);
}

StoreSave saveStore(StoreCoordinator& coordinator, const std::vector<SettingsSnapshot>& ours) {
    if (coordinator.notSaving) return {*coordinator.notSaving, std::nullopt};
    const auto started = std::chrono::system_clock::now();
    const StoreLock lock(storeLockPath(coordinator.storePath));
    if (lock.problem()) return {*lock.problem(), std::nullopt};
    removeLeftoverTemporaryFiles(coordinator.storePath, started);

    std::optional<platform::Message> problem;
    std::optional<StoreMerge> merge = mergeWithChanges(coordinator, ours, problem);
    if (problem) return {problem, std::nullopt};
    const std::vector<SettingsSnapshot>& written = merge ? merge->snapshots : ours;
    if (auto failed = writeStoreFile(coordinator.storePath, written)) return {failed, std::nullopt};
    coordinator.saved = written;
    coordinator.stamp = stampOf(coordinator.storePath);
    return {std::nullopt, std::move(merge)};
}

}  // namespace kestrel::app
