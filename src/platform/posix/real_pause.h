#pragma once
// A pause that blocks the calling (main) thread for real.

#include "platform/pause.h"

namespace kestrel::platform {

class RealPause : public Pause {
public:
    void pause(double seconds) override;
};

}  // namespace kestrel::platform
