#pragma once
// A blocking pause of the main thread: nothing else is handled while it lasts.

namespace kestrel::platform {

class Pause {
public:
    virtual ~Pause() = default;
    virtual void pause(double seconds) = 0;
};

}  // namespace kestrel::platform
