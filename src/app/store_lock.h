#pragma once
// The lock that running copies of Kestrel take on their shared store while they read,
// merge and write it, so that no two saves interleave. It is an flock(2) on a lock
// file beside the store: the system releases it when its holder ends, however it
// ends, so a copy that was killed never leaves the store locked. The lock file itself
// stays (removing it could let two copies lock two different files).

#include <chrono>
#include <optional>
#include <string>

#include "platform/message.h"

namespace kestrel::app {

class StoreLock {
public:
    // Waits up to `patience` for the lock on `lockPath`, making the file when needed.
    explicit StoreLock(const std::string& lockPath,
                       std::chrono::milliseconds patience = std::chrono::milliseconds(3000));
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Why the lock is not held; none while it is.
    const std::optional<platform::Message>& problem() const { return problem_; }

private:
    int fd_ = -1;
    std::optional<platform::Message> problem_;
};

}  // namespace kestrel::app
