#pragma once
// Files kestrel-cli writes for the user (backups, check-up reports): written beside
// their place under a temporary name, synced, then renamed over it, so that a failed
// write never leaves half a file in place of a good one.

#include <string>

namespace kestrel::cli {

// Fails with FileError (a file the user named that cannot be written) and the
// reason; the old file, if any, stays as it was.
void writeFileAtomically(const std::string& path, const std::string& text);

// Fails with FileError unless the folder `path` would be written in is there, so that
// a file that cannot be saved is found before the servo is asked for anything.
void requireFolderOf(const std::string& path);

}  // namespace kestrel::cli
