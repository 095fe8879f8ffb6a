#pragma once
// What the live monitor remembers between runs: its poll rate and its time window.

namespace kestrel::monitor {

constexpr int kMinPollRate = 1;
constexpr int kMaxPollRate = 20;
constexpr int kDefaultPollRate = 5;
constexpr int kDefaultWindowSeconds = 30;
constexpr int kMaxWindowSeconds = 600;

int savedPollRate();  // polls a second, kept within 1..20
void savePollRate(int pollsPerSecond);
int savedWindowSeconds();  // kept within 1..600
void saveWindowSeconds(int seconds);

}  // namespace kestrel::monitor
