#include "tools/file_system.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/text_format.h"
#include "tools/text_file.h"

namespace kestrel::tools {

namespace fs = std::filesystem;

using platform::localized;
using platform::logf;
using platform::logLine;

namespace {

std::string fullPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// A name that stays inside the folder and names an entry of it.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

void FileSystem::report(const std::string& text) {
    if (delegate_) delegate_->FileResult(text);
}

bool FileSystem::CreatFolder(const std::string& folder, const std::string& name) {
    const std::string path = fullPath(folder, name);
    logLine(path);
    std::error_code ec;
    const bool created = fs::create_directory(path, ec);
    if (!created) {
        lastError_ = ec ? ec.message() : localized("reason_exists");
        report("Creat Folder Fail");
        return false;
    }
    report("Creat Folder Succeed");
    return true;
}

bool FileSystem::CreatFile(const std::string& folder, const std::string& name) {
    const std::string path = fullPath(folder, name);
    logLine(path);
    const std::string error = writeTextFile(path, "");
    if (!error.empty()) {
        lastError_ = error;
        report("Creat Fail");
        return false;
    }
    report("Creat Succeed");
    return true;
}

std::optional<std::string> FileSystem::ReadFile(const std::string& folder, const std::string& name) {
    const std::string path = fullPath(folder, name);
    logLine(path);
    TextFileRead read = readUtf8File(path);
    if (!read.text) {
        lastError_ = read.error;
        report("Read File Fail");
        return std::nullopt;
    }
    report(*read.text);
    return read.text;
}

bool FileSystem::failDeletion(const std::string& name, const std::string& reason) {
    lastError_ = reason;
    logf("Error removing file at path: {}", reason);
    report(fmt::format("Delete {} is Fail", name));
    return false;
}

bool FileSystem::DeleteFile(const std::string& folder, const std::string& name) {
    const std::string path = fullPath(folder, name);
    logLine(path);
    if (!isPlainFileName(name)) return failDeletion(name, localized("reason_not_file_name"));

    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    // A missing file, or one whose folder does not let us remove entries, cannot be
    // deleted: as before, nothing is reported.
    if (!fs::exists(status)) {
        lastError_ = localized("reason_no_such_file");
        return false;
    }
    if (::access(folder.empty() ? "/" : folder.c_str(), W_OK | X_OK) != 0) {
        lastError_ = std::strerror(errno);
        return false;
    }
    if (!fs::is_regular_file(status)) return failDeletion(name, localized("reason_not_regular_file"));
    if (!fs::remove(path, ec) || ec) return failDeletion(name, ec ? ec.message() : localized("reason_no_such_file"));
    report("Delete Succeed");
    return true;
}

}  // namespace kestrel::tools
