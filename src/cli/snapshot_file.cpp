/*
 * Reads and writes settings backups as JSON holding a single snapshot. Reading checks the file's
 * kind and size before loading it, then decodes the text and counts the snapshots. Trouble
 * reaching the file ends in unreadable, unsuitable content in notABackup, and the two give
 * different exit statuses.
 */
#include "cli/snapshot_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "cli/atomic_write.h"
#include "cli/exit_status.h"

namespace kestrel::cli {

namespace fs = std::filesystem;

namespace {

// A backup of fifteen numbers is well under a kilobyte; anything far larger is not one.
constexpr std::uintmax_t kMaxBackupSize = 1 << 20;

[[noreturn]] void unreadable(const std::string& path, const std::string& why) {
    fail(ExitStatus::FileError, fmt::format("{}: {}", path, why));
}

[[noreturn]] void notABackup(const std::string& path, const std::string& why) {
    fail(ExitStatus::Usage, fmt::format("{}: {}", path, why));
}

}  // namespace

protocol::SettingsSnapshot readBackupFile(const std::string& path) {
    std::error_code error;
    // A directory gives false without an error code, hence the fallback text.
    if (!fs::is_regular_file(path, error)) unreadable(path, error ? error.message() : "not a file");
    const auto size = fs::file_size(path, error);
    if (error) unreadable(path, error.message());
    // Checked before the content is loaded into memory; a file of exactly 1048576 bytes still
    // passes.
    if (size > kMaxBackupSize) notABackup(path, "too large to be a backup");

    std::ifstream in(path, std::ios::binary);
    if (!in) unreadable(path, std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    const auto decoded = protocol::importSnapshotsJson(text.str());
    if (decoded.error) notABackup(path, "not a settings backup: " + decoded.error->shown);
    // The format can hold several snapshots, and picking one silently could restore the wrong
    // settings.
    if (decoded.snapshots.size() != 1) {
        notABackup(path, fmt::format("holds {} snapshots; a backup holds exactly one", decoded.snapshots.size()));
    }
    return decoded.snapshots.front();
}

void writeBackupFile(const std::string& path, const protocol::SettingsSnapshot& snapshot) {
    // Wrapped in a list of one, the count that readBackupFile insists on.
    writeFileAtomically(path, protocol::exportSnapshotsJson({snapshot}));
}

}  // namespace kestrel::cli
