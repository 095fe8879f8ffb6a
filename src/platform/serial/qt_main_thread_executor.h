#pragma once
// MainThreadExecutor on the Qt event loop: tasks become queued calls on a receiver
// that lives on the main thread. Once the receiver is gone (the executor or the
// application is being torn down) posted tasks are dropped.

#include <memory>

#include "platform/serial/main_thread_executor.h"

namespace kestrel::platform::serial {

class QtMainThreadExecutor : public MainThreadExecutor {
public:
    // Make it on the main thread, after the QCoreApplication.
    QtMainThreadExecutor();
    ~QtMainThreadExecutor() override;
    void post(std::function<void()> task) override;

private:
    struct Receiver;
    std::shared_ptr<Receiver> receiver_;
};

}  // namespace kestrel::platform::serial
