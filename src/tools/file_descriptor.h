#pragma once
// An open file or folder, closed when it goes out of scope.

#include <unistd.h>

namespace kestrel::tools {

class FileDescriptor {
public:
    // Takes `fd` as returned by open(2): -1 (with errno set) when nothing was opened.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace kestrel::tools
