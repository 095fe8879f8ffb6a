#include "monitor/monitor_settings.h"

#include <algorithm>

#include "app/remembered_settings.h"

namespace kestrel::monitor {

// Kept with the program's other remembered settings (one settings file), and held to
// the monitor's own ranges, so a value from a damaged file never reaches the windows.

int savedPollRate() {
    const int rate = app::RememberedSettings().monitorRate().value_or(kDefaultPollRate);
    return std::clamp(rate, kMinPollRate, kMaxPollRate);
}

void savePollRate(int pollsPerSecond) {
    app::RememberedSettings().setMonitorRate(std::clamp(pollsPerSecond, kMinPollRate, kMaxPollRate));
}

int savedWindowSeconds() {
    const int seconds = app::RememberedSettings().monitorWindowSeconds().value_or(kDefaultWindowSeconds);
    return std::clamp(seconds, 1, kMaxWindowSeconds);
}

void saveWindowSeconds(int seconds) {
    app::RememberedSettings().setMonitorWindowSeconds(std::clamp(seconds, 1, kMaxWindowSeconds));
}

}  // namespace kestrel::monitor
