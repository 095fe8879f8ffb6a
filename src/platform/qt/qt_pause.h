#pragma once
// The real pause for the Qt program: it blocks the main thread for real, as every
// pause must, but first paints the windows once, so that what the program has just
// shown (the wait dialog, a status line) is on screen while it waits.

#include "platform/posix/real_pause.h"

namespace kestrel::platform {

class QtPause : public Pause {
public:
    void pause(double seconds) override;

private:
    RealPause sleep_;
};

}  // namespace kestrel::platform
