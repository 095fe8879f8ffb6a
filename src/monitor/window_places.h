#pragma once
// Where the monitor's windows open: where the user left them last time, or beside the
// editor the first time (and whenever the remembered place no longer lies on a screen).

#include <string>

class QWidget;

namespace kestrel::monitor {

// Places `window` and from then on remembers its place under `name` as it moves,
// resizes or closes.
void placeAndRemember(QWidget& window, const QWidget& mainWindow, const std::string& name);

}  // namespace kestrel::monitor
