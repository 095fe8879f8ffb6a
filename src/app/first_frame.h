#pragma once
// Work that waits for a widget's first frame: start-up work that the first frame of
// the main window does not need (the user sees the window sooner, and the work follows
// a moment later), and work that should not start before a widget is on the screen.

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace kestrel::app {

// Runs `work` once, on the main thread, after `widget`'s first paint pass has been
// handed to the window system, or once `latest` has passed, when given, should no
// paint come by then. Call it before the widget is next painted.
void afterFirstFrame(QWidget& widget, std::function<void()> work,
                     std::optional<std::chrono::milliseconds> latest = std::nullopt);

}  // namespace kestrel::app
