/*
 * Checks and writes files for the commands, turning a missing folder or a failed write into a
 * FileError that names the path.
 */
#include "cli/atomic_write.h"

#include <filesystem>

#include <fmt/format.h>

#include "cli/exit_status.h"
#include "platform/posix/atomic_file.h"

namespace kestrel::cli {

namespace fs = std::filesystem;

void requireFolderOf(const std::string& path) {
    const fs::path target(path);
    // A bare name such as "backup.json" has no parent path, so the current folder is checked.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fail(ExitStatus::FileError, fmt::format("{}: no folder {}", path, folder.string()));
    }
}

void writeFileAtomically(const std::string& path, const std::string& text) {
    if (const auto problem = platform::writeFileAtomically(path, text)) {
        fail(ExitStatus::FileError, fmt::format("{}: {}", path, problem->shown));
    }
}

}  // namespace kestrel::cli
