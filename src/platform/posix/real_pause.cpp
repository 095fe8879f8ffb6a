/*
 * Blocks the calling thread for the given seconds; zero or less returns at once.
 */
#include "platform/posix/real_pause.h"

#include <chrono>
#include <thread>

namespace kestrel::platform {

void RealPause::pause(double seconds) {
    if (seconds <= 0) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace kestrel::platform
