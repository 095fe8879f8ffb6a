#pragma once
// The file utility of the converter tools: creates, reads and deletes files inside a
// folder and hands each outcome, as a text, to its result delegate. The full path is
// always the folder, "/", then the name.
//
// Each operation also returns its outcome so that a window can tell the user, and
// keeps the reason of the last failure in lastError().

#include <optional>
#include <string>

namespace kestrel::tools {

// The result delegate: receives the outcome text of every operation.
class FileSystemFunction {
public:
    virtual ~FileSystemFunction() = default;
    virtual void FileResult(const std::string& text) = 0;
};

class FileSystem {
public:
    // Creates one folder; its parent must exist, and the folder must not.
    bool CreatFolder(const std::string& folder, const std::string& name);
    // Creates an empty file, or empties an existing one.
    bool CreatFile(const std::string& folder, const std::string& name);
    // The file's text; no value when it cannot be read or is not UTF-8.
    std::optional<std::string> ReadFile(const std::string& folder, const std::string& name);
    // Deletes one regular file. The name must be a plain file name: an empty name,
    // one holding "/", "." and ".." are refused and reported as a failed deletion,
    // so that the folder itself (or anything outside it) is never removed. A file
    // that is missing or whose folder is not writable cannot be deleted: nothing is
    // reported then. Returns true only when the file was removed.
    bool DeleteFile(const std::string& folder, const std::string& name);

    FileSystemFunction* delegate() const { return delegate_; }
    void setDelegate(FileSystemFunction* delegate) { delegate_ = delegate; }

    const std::string& lastError() const { return lastError_; }

private:
    void report(const std::string& text);
    bool failDeletion(const std::string& name, const std::string& reason);

    FileSystemFunction* delegate_ = nullptr;
    std::string lastError_;
};

}  // namespace kestrel::tools
