/*
 * Creates, reads and deletes entries of a folder. Each operation builds the full path, logs it,
 * acts, keeps the reason of a failure and returns the outcome. Outcomes go to the delegate through
 * report(), except for deletions that end in cannotDelete(), which only stores the reason. A
 * success does not clear lastError_, so its text has meaning only right after an operation that
 * failed.
 */
#include "tools/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/posix/atomic_file.h"
#include "platform/text_format.h"
#include "tools/file_descriptor.h"

namespace kestrel::tools {

namespace fs = std::filesystem;

using platform::localized;
using platform::logf;
using platform::logLine;

namespace {

std::string fullPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// A name that stays inside the folder and names an entry of it.
bool isPlainFileName(const std::string& name) {
    // For example, "a.h" passes, while "sub/a.h" and ".." do not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

void FileSystem::report(const std::string& text) {
    // Without a delegate the text is dropped; the caller still has the return value and
    // lastError().
    if (delegate_) delegate_->FileResult(text);
}

bool FileSystem::CreatFolder(const std::string& folder, const std::string& name) {
    const std::string path = fullPath(folder, name);
    logLine(path);
    std::error_code ec;
    const bool created = fs::create_directory(path, ec);
    if (!created) {
        // create_directory() also returns false, with no error code, when the folder is already
        // there, so that case gets its own reason.
        lastError_ = ec ? ec.message() : localized("reason_exists");
        report("Creat Folder Fail");
        return false;
    }
    report("Creat Folder Succeed");
    return true;
}

bool FileSystem::CreatFile(const std::string& folder, const std::string& name, const std::string& contents) {
    const std::string path = fullPath(folder, name);
    logLine(path);
    if (auto problem = platform::writeFileAtomically(path, contents)) {
        lastError_ = problem->shown;
        report("Creat Fail");
        return false;
    }
    report("Creat Succeed");
    return true;
}

TextFileRead FileSystem::ReadFile(const std::string& folder, const std::string& name, std::size_t maxBytes) {
    const std::string path = fullPath(folder, name);
    logLine(path);
    TextFileRead read = readUtf8File(path, maxBytes);
    if (!read.text) {
        lastError_ = read.error;
        report("Read File Fail");
        return read;
    }
    report(fmt::format("Read File: {} of {} bytes", read.text->size(), read.fileSize));
    return read;
}

bool FileSystem::failDeletion(const std::string& name, const std::string& reason) {
    lastError_ = reason;
    logf("Error removing file at path: {}", reason);
    report(fmt::format("Delete {} is Fail", name));
    return false;
}

bool FileSystem::cannotDelete(const std::string& reason) {
    lastError_ = reason;
    return false;
}

bool FileSystem::DeleteFile(const std::string& folder, const std::string& name,
                            const std::optional<FileIdentity>& shown) {
    // An empty folder gives "/" followed by the name, which is why the folder opened below is then
    // "/".
    const std::string path = fullPath(folder, name);
    logLine(path);
    // Checked before any file access: the calls below resolve the name relative to the open
    // folder, and a "/" or ".." in it could lead out of that folder.
    if (!isPlainFileName(name)) return failDeletion(name, localized("reason_not_file_name"));

    // A missing file, or one whose folder does not let us remove entries, cannot be
    // deleted: as before, nothing is reported.
    // The folder is held open while its entry is checked and removed, so that both
    // steps act on the same folder even if its path is renamed in between.
    const FileDescriptor dir(::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen()) return cannotDelete(errno == ENOENT ? localized("reason_no_such_file") : std::strerror(errno));
    struct stat status {};
    // A link is described itself, not its target, so it fails the regular-file check below and is
    // refused.
    if (::fstatat(dir.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return cannotDelete(errno == ENOENT ? localized("reason_no_such_file") : std::strerror(errno));
    }
    // Removing an entry needs write and search permission on the folder, not on the file.
    if (::faccessat(dir.get(), ".", W_OK | X_OK, 0) != 0) return cannotDelete(std::strerror(errno));

    if (!S_ISREG(status.st_mode)) return failDeletion(name, localized("reason_not_regular_file"));
    // If the file had 100 bytes when shown and has 120 now, the identities differ and it stays.
    // Without `shown` this comparison is skipped.
    if (shown && identityOf(status) != *shown) return failDeletion(name, localized("reason_file_changed"));
    if (::unlinkat(dir.get(), name.c_str(), 0) != 0) return failDeletion(name, std::strerror(errno));
    report("Delete Succeed");
    return true;
}

}  // namespace kestrel::tools
