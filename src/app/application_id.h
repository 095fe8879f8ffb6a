#pragma once
// The application's id: the desktop entry's name, the icon's name and the name of the
// folders Kestrel keeps its settings and data in.

namespace kestrel::app {
inline constexpr const char* kApplicationId = "org.kestrel.Kestrel";
}
