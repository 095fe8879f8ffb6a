#pragma once
// The fifteen settings as last read from the servo, kept as the read chain takes
// them in, for setting snapshots. A complete set always comes from one read chain:
// taking in item 1 starts a new set, and losing the servo forgets it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::app {

using SettingValues = std::array<std::int32_t, 15>;

// Looks at a reply the decoder has taken in (its record and the decoder result) and,
// for a setting read, keeps the value its field now shows.
void noteSettingRead(const std::vector<std::string>& record, const std::optional<std::string>& decoderResult);

// Forgets every value read (the servo is gone).
void forgetSettingsRead();

// The fifteen values by item, once every one has been read since the last item 1.
std::optional<SettingValues> settingsAsLastRead();

// The value last read for one item 1..15, if any.
std::optional<std::int32_t> settingLastRead(int item);

}  // namespace kestrel::app
