#pragma once
// The application's one reverse-DNS identifier: it names the saved-data folder
// ($XDG_DATA_HOME/org.kestrel.Kestrel), the settings folder
// ($XDG_CONFIG_HOME/org.kestrel.Kestrel), the desktop entry and the icon.

namespace kestrel::app {

inline constexpr const char* kApplicationId = "org.kestrel.Kestrel";

}  // namespace kestrel::app
