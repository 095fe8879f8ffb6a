#pragma once
// Start-up work that the first frame of the main window does not need waits until
// that frame is on screen: the user sees the window sooner, and the work follows a
// moment later.

#include <functional>

class QWidget;

namespace kestrel::app {

// Runs `work` once, on the main thread, after `window`'s first paint pass has been
// handed to the window system. Call it before the window is first shown.
void afterFirstFrame(QWidget& window, std::function<void()> work);

}  // namespace kestrel::app
