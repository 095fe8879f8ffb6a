#pragma once
// Which file a name stood for when it was shown to the user. The same device and
// inode is the same file; the same size and modification time mean that it was not
// rewritten since. A deletion compares the file it is about to remove with the one
// the user saw, so that a file replaced or changed behind the window is never the
// one removed.

#include <sys/stat.h>

#include <cstdint>

namespace kestrel::tools {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
            static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

}  // namespace kestrel::tools
