#include "app/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace kestrel::app {

StoreLock::StoreLock(const std::string& lockPath, std::chrono::milliseconds patience) {
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        problem_ = platform::message("store_lock_cannot_open", "the lock file %@ cannot be opened: %@",
                                     {platform::verbatim(lockPath), platform::verbatim(std::strerror(errno))});
        return;
    }
    // Another copy holds the lock only while it saves, a moment; one that holds it
    // longer is stopped, and waiting for it would hang this one.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            problem_ = error == EWOULDBLOCK
                           ? platform::message("store_lock_held", "another running Kestrel holds the store's lock (%@)",
                                               {platform::verbatim(lockPath)})
                           : platform::message("store_lock_cannot_lock", "the lock file %@ cannot be locked: %@",
                                               {platform::verbatim(lockPath), platform::verbatim(std::strerror(error))});
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

StoreLock::~StoreLock() {
    // Closing the file releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kestrel::app
