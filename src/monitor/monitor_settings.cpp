#include "monitor/monitor_settings.h"

#include <QSettings>

#include <algorithm>

namespace kestrel::monitor {
namespace {

constexpr const char* kRateKey = "monitor/pollRate";
constexpr const char* kWindowKey = "monitor/windowSeconds";

int savedInt(const char* key, int fallback, int low, int high) {
    bool ok = false;
    const int value = QSettings().value(key, fallback).toInt(&ok);
    return ok ? std::clamp(value, low, high) : fallback;
}

}  // namespace

int savedPollRate() { return savedInt(kRateKey, kDefaultPollRate, kMinPollRate, kMaxPollRate); }
void savePollRate(int pollsPerSecond) { QSettings().setValue(kRateKey, std::clamp(pollsPerSecond, kMinPollRate, kMaxPollRate)); }
int savedWindowSeconds() { return savedInt(kWindowKey, kDefaultWindowSeconds, 1, kMaxWindowSeconds); }
void saveWindowSeconds(int seconds) { QSettings().setValue(kWindowKey, std::clamp(seconds, 1, kMaxWindowSeconds)); }

}  // namespace kestrel::monitor
