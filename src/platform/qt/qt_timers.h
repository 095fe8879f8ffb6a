#pragma once
// One-shot timers on the Qt main loop.

#include "platform/timers.h"

namespace kestrel::platform {

class QtTimers : public Timers {
public:
    void singleShot(double seconds, std::function<void()> callback) override;
};

}  // namespace kestrel::platform
