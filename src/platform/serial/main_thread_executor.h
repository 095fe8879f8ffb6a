#pragma once
// A way to run work on the main thread from any thread: each posted task runs later,
// on the main thread, in the order posted. The Qt implementation posts to the
// application's event loop; tests may drive their own loop.

#include <functional>

namespace kestrel::platform::serial {

class MainThreadExecutor {
public:
    virtual ~MainThreadExecutor() = default;
    // Thread-safe. The task runs on a later turn of the main loop, never inside post().
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace kestrel::platform::serial
