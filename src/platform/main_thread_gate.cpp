/*
 * Counts nested busy scopes and keeps callbacks in order until the outermost scope ends.
 */
#include "platform/main_thread_gate.h"

namespace kestrel::platform {
namespace {
int depth = 0;
std::vector<std::function<void()>>& waiting() {
    static std::vector<std::function<void()>> callbacks;
    return callbacks;
}
}  // namespace

bool MainThreadGate::busy() { return depth > 0; }

void MainThreadGate::whenFree(std::function<void()> callback) {
    if (!busy()) {
        callback();
        return;
    }
    waiting().push_back(std::move(callback));
}

MainThreadGate::BusyScope::BusyScope() { ++depth; }

MainThreadGate::BusyScope::~BusyScope() {
    if (--depth > 0) return;
    // The list is emptied before the callbacks run: one of them may open a BusyScope itself, whose
    // end would otherwise run the same callbacks again.
    auto callbacks = std::move(waiting());
    waiting().clear();
    for (auto& callback : callbacks) callback();
}

}  // namespace kestrel::platform
