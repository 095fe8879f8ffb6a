#pragma once
// The main thread's "busy" state, for the run-loop rules: while a handler has a modal
// alert open (or is otherwise inside a nested event loop), serial deliveries wait and
// the editor's timers skip their ticks. Everything here runs on the main thread.

#include <functional>
#include <vector>

namespace kestrel::platform {

class MainThreadGate {
public:
    // True while at least one BusyScope is alive.
    static bool busy();

    // Runs `callback` once the gate is next released (at once when it is not busy).
    static void whenFree(std::function<void()> callback);

    class BusyScope {
    public:
        BusyScope();
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };
};

}  // namespace kestrel::platform
