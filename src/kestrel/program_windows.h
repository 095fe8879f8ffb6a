#pragma once
// The program's windows as the user gets them: the editor in the main window, and
// behind its menu items the About panel, the tools, the live monitor, the packet log,
// the check-up window and the connection doctor; then the main window fitted to its screen and shown. The
// entry point and the tests that look at every window on a real screen share it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_panels.h"

namespace kestrel::app {
class WindowsCtrl;
}
namespace kestrel::monitor {
class MonitorWindows;
}

namespace kestrel {

struct ProgramWindows {
    monitor::MonitorWindows* monitors = nullptr;
};

// Builds the editor into `window` and connects the menu items of the other windows;
// each of them, and the Snapshots window, gets its file panels from `panels`. The
// connection doctor looks for ports in `portFolders`.
ProgramWindows assembleProgramWindows(app::WindowsCtrl& window,
                                      const std::function<std::shared_ptr<platform::FilePanels>()>& panels,
                                      std::vector<std::string> portFolders);

// Sizes the main window to the editor as far as its screen allows, or as the user left
// it last time, shows it and remembers its place from then on.
void showMainWindow(app::WindowsCtrl& window);

}  // namespace kestrel
