#include "kestrel/program_windows.h"

#include <QAction>
#include <QTimer>

#include "app/repaint_pacer.h"
#include "app/screen_fit.h"
#include "app/window_places.h"
#include "app/windows_ctrl.h"
#include "checkup_ui/checkup_windows.h"
#include "dialogs/about.h"
#include "doctor_ui/doctor_windows.h"
#include "kestrel/editor_window.h"
#include "monitor/monitor_windows.h"
#include "tools/tool_windows.h"

namespace kestrel {
namespace {

void connectToolsMenu(app::WindowsCtrl& window, std::shared_ptr<platform::FilePanels> panels) {
    QObject::connect(window.stringsTableConverterAction(), &QAction::triggered, &window,
                     [&window, panels] { tools::showStringsTableConverter(&window, panels); });
    QObject::connect(window.headerBrowserAction(), &QAction::triggered, &window,
                     [&window, panels] { tools::showHeaderBrowser(&window, panels); });
}

}  // namespace

ProgramWindows assembleProgramWindows(app::WindowsCtrl& window,
                                      const std::function<std::shared_ptr<platform::FilePanels>()>& panels,
                                      std::vector<std::string> portFolders) {
    app::buildEditorContent(window);
    QObject::connect(window.aboutAction(), &QAction::triggered, &window,
                     [&window] { dialogs::showAboutPanel(&window); });
    connectToolsMenu(window, panels());
    ProgramWindows windows;
    // View › Live Monitor and View › Packet Log; the packet log records from here on.
    windows.monitors = new monitor::MonitorWindows(window, panels());
    // Servo › Check-up…, which holds the monitor's polls off while it runs.
    new checkup_ui::CheckupWindows(window, *windows.monitors, panels());
    // Connection › Diagnose…, also offered by the wait dialog and the no-servo alert.
    new doctor_ui::DoctorWindows(window, std::move(portFolders));
    window.setFilePanels(panels());
    return windows;
}

void showMainWindow(app::WindowsCtrl& window) {
    // The editor's content is a fixed 1024 x 768: the window takes its size from it,
    // as far as the screen allows, unless the user left it elsewhere or smaller; once
    // shown, the window frame is known too, and the fit is made again, the remembered
    // place with it.
    constexpr const char* kPlace = "main";
    const bool fits = app::fitWindowToScreen(window);
    const bool restored = app::restorePlace(window, kPlace);
    new app::RepaintPacer(&window);
    // On Wayland the program knows neither the panels nor where the window goes; a
    // window that needs more than the screen, and that the user has given no size of
    // their own, asks the desktop for all it can give. A maximized window has the
    // size the desktop gave it, and no other.
    if (!fits && !restored && !app::windowsCanBePlaced()) {
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window.showMaximized();
        app::rememberPlace(window, kPlace);
        return;
    }
    window.show();
    QTimer::singleShot(0, &window, [&window, restored] {
        app::fitWindowToScreen(window);
        if (restored) {
            app::restorePlace(window, kPlace);
            app::keepOnScreen(window);
        }
        app::rememberPlace(window, kPlace);
    });
}

}  // namespace kestrel
