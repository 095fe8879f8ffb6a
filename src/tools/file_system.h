#pragma once
// The file utility of the converter tools: creates, reads and deletes files inside a
// folder and hands each outcome, as a text, to its result delegate. The full path is
// always the folder, "/", then the name.
//
// Each operation also returns its outcome so that a window can tell the user, and
// keeps the reason of the last failure in lastError().

#include <optional>
#include <string>

#include "tools/file_identity.h"
#include "tools/text_file.h"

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
    // Creates the file holding `contents` (empty by default), or replaces the file of
    // that name, whole or not at all: when it fails, the old file stays as it was. A
    // link of that name is replaced itself, never the file it points to.
    bool CreatFile(const std::string& folder, const std::string& name, const std::string& contents = {});
    // Reads the file's text, or its first `maxBytes` (whole characters only). The
    // delegate hears how much was read, never the text, which may be large.
    TextFileRead ReadFile(const std::string& folder, const std::string& name, std::size_t maxBytes = kWholeFile);
    // Deletes one regular file. The name must be a plain file name: an empty name,
    // one holding "/", "." and ".." are refused and reported as a failed deletion,
    // so that the folder itself (or anything outside it) is never removed. With
    // `shown`, the file is removed only while it is still that very file, unchanged
    // (checked at the moment of deletion); a changed or replaced one is refused and
    // reported as a failed deletion. A file that is missing or whose folder is not
    // writable cannot be deleted: nothing is reported then. Returns true only when
    // the file was removed.
    bool DeleteFile(const std::string& folder, const std::string& name,
                    const std::optional<FileIdentity>& shown = std::nullopt);

    FileSystemFunction* delegate() const { return delegate_; }
    void setDelegate(FileSystemFunction* delegate) { delegate_ = delegate; }

    const std::string& lastError() const { return lastError_; }

private:
    void report(const std::string& text);
    bool failDeletion(const std::string& name, const std::string& reason);
    bool cannotDelete(const std::string& reason);

    FileSystemFunction* delegate_ = nullptr;
    std::string lastError_;
};

}  // namespace kestrel::tools
