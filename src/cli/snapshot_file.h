#pragma once
// Backup files: one settings snapshot in the snapshot export format
// (protocol/settings_snapshot.h), read with a size limit and written atomically so
// that a failed backup never leaves half a file in place of a good one.

#include <string>

#include "protocol/settings_snapshot.h"

namespace kestrel::cli {

// Fails with a text that says why: FileError for a file that is missing or cannot be
// read, Usage for one that is not a backup (too large, not the format, values outside
// the editor's ranges, not exactly one snapshot).
protocol::SettingsSnapshot readBackupFile(const std::string& path);

// Fails with FileError when the file cannot be written; the old file stays as it was.
void writeBackupFile(const std::string& path, const protocol::SettingsSnapshot& snapshot);

}  // namespace kestrel::cli
