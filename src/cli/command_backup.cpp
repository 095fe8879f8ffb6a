// backup FILE and restore FILE [--dry-run].

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "cli/atomic_write.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/item_names.h"
#include "cli/snapshot_file.h"
#include "protocol/mcu_contract.h"

namespace kestrel::cli {

namespace item = protocol::item;

namespace {

// Item numbers in ascending order, first and last included. Backup and restore both work from this
// list, so they cover the same settings.
std::vector<int> settingItems() {
    std::vector<int> items;
    for (int n = item::FirstSetting; n <= item::LastSetting; ++n) items.push_back(n);
    return items;
}

// The snapshot's name: the file's name without its extension, when that can be one.
std::string snapshotName(const std::string& path) {
    // "backups/arm.json" gives "arm". A stem that nameProblem objects to is replaced by "backup",
    // so an unusual file name does not stop the backup.
    const std::string stem = std::filesystem::path(path).stem().string();
    return protocol::nameProblem(stem) ? std::string("backup") : stem;
}

// A setting whose value in the file differs from the servo's. The old value is only reported; the
// new one is written and later compared with what reads back.
struct Change {
    int item;
    std::int32_t from;
    std::int32_t to;
};

// The ID goes last: the other settings reach the servo under the ID it was found with.
std::vector<Change> changesInWriteOrder(const protocol::SettingsSnapshot& snapshot,
                                        const std::map<int, std::int32_t>& present) {
    std::vector<Change> changes;
    for (int number : settingItems()) {
        // The map must hold every setting, since at() throws for a missing one. Equal values are
        // left out, so they are never written.
        if (present.at(number) != snapshot.setting(number)) {
            changes.push_back({number, present.at(number), snapshot.setting(number)});
        }
    }
    // The partition is stable, so the others keep their ascending order: changes to A, the ID and
    // B, found in that order, are written as A, B, the ID.
    std::stable_partition(changes.begin(), changes.end(), [](const Change& c) { return c.item != item::ServoId; });
    return changes;
}

// Keyed by item number, so the comparison does not depend on the order in which readItems returns
// the values.
std::map<int, std::int32_t> presentValues(ServoClient& servo) {
    std::map<int, std::int32_t> present;
    for (const auto& [number, value] : servo.readItems(settingItems())) present[number] = value;
    return present;
}

// Stops at the first setting that differs from what was written. It runs after the last write, so
// a setting disturbed by a later write is noticed too. Settings already written are not put back.
void verifyWritten(ServoClient& servo, const std::vector<Change>& changes) {
    for (const auto& change : changes) {
        const std::int32_t now = servo.readItem(change.item);
        if (now != change.to) {
            fail(ExitStatus::ServoError,
                 fmt::format("{} reads back {} after writing {}", itemName(change.item), now, change.to));
        }
    }
}

}  // namespace

// Reads the settings into a snapshot, checks it and only then writes the file, so a refused
// snapshot leaves an earlier backup at that path as it was.
void runBackup(Session& session) {
    rejectForeignOptions(session, false, false, false);
    expectArguments(session, 1, "the file to write: backup FILE");
    const std::string& path = session.invocation().arguments[0];
    requireFolderOf(path);

    auto& servo = session.oneServo();
    protocol::SettingsSnapshot snapshot;
    snapshot.name = snapshotName(path);
    // Cut down to whole seconds: 12:00:05.9 is kept as 12:00:05.
    snapshot.taken = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    for (const auto& [number, value] : servo.readItems(settingItems())) {
        // Item numbers count from 1 and the array from 0, so item 1 goes into slot 0.
        snapshot.settings[static_cast<std::size_t>(number - 1)] = value;
    }
    // Must follow the loop, which fills in the ID along with the other settings.
    snapshot.servoId = snapshot.setting(item::ServoId);
    // A value the editor would refuse could not be restored from the file either.
    if (auto problem = protocol::snapshotProblem(snapshot)) {
        fail(ExitStatus::ServoError, "the servo holds a setting outside its range, so the backup could not be "
                                     "restored; nothing was saved (" + problem->shown + ")");
    }
    writeBackupFile(path, snapshot);

    session.output().line(fmt::format("{} settings of servo {} saved to {}", snapshot.settings.size(),
                                      snapshot.servoId, path));
    session.output().result("backup", {{"file", path},
                                       {"servoId", snapshot.servoId},
                                       {"taken", protocol::formatTakenTime(snapshot.taken)}});
}

// Reads the file before asking for the servo, then writes only the settings that differ and reads
// them back. A dry run makes the same comparison and report but writes nothing.
void runRestore(Session& session) {
    rejectForeignOptions(session, false, true, false);
    expectArguments(session, 1, "the backup file: restore FILE [--dry-run]");
    const std::string& path = session.invocation().arguments[0];
    const bool dryRun = session.invocation().dryRun;
    // The file's values are held to the editor's ranges as it is read.
    const auto snapshot = readBackupFile(path);

    auto& servo = session.oneServo();
    const auto changes = changesInWriteOrder(snapshot, presentValues(servo));
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& change : changes) {
        // The line is issued after the write, so a write that throws leaves no line saying it was
        // done.
        if (!dryRun) servo.writeItem(change.item, change.to);
        session.output().line(fmt::format("{} {} -> {}{}", itemName(change.item), change.from, change.to,
                                          dryRun ? " (not written: dry run)" : ""));
        list.push_back({{"item", change.item}, {"name", itemName(change.item)}, {"from", change.from}, {"to", change.to}});
    }
    // After a dry run the servo still holds its old values, so this check would fail at the first
    // change.
    if (!dryRun) verifyWritten(servo, changes);

    // With 40 settings in the snapshot and 3 changes, 37 are reported as unchanged.
    const std::size_t unchanged = snapshot.settings.size() - changes.size();
    session.output().line(fmt::format("{} {}, {} unchanged", changes.size(),
                                      dryRun ? "would change" : "changed and read back", unchanged));
    session.output().result("restore", {{"file", path}, {"dryRun", dryRun}, {"changes", list}, {"unchanged", unchanged}});
}

}  // namespace kestrel::cli
