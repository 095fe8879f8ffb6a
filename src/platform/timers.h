#pragma once
// One-shot callbacks on the main thread after a delay (the colour reset after a
// command label click, the removal of a delivered notification).

#include <functional>

namespace kestrel::platform {

class Timers {
public:
    virtual ~Timers() = default;
    virtual void singleShot(double seconds, std::function<void()> callback) = 0;
};

}  // namespace kestrel::platform
