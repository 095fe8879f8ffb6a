/*
 * Ties the check-up to the rest of the program: it builds the one driver the runs use and opens
 * the window on request. The driver gets three callbacks, for the time in seconds, the monitor's
 * conditions and holding the line. The window is created at the first request and shown again
 * after that.
 */
#include "checkup_ui/checkup_windows.h"

#include <QAction>

#include "app/window_places.h"
#include "app/windows_ctrl.h"
#include "checkup_ui/checkup_window.h"
#include "monitor/monitor_windows.h"

namespace kestrel::checkup_ui {
namespace {

// Returns a clock that is already running, so that clock_ counts before driver_, built after it,
// can ask for the time.
QElapsedTimer startedClock() {
    QElapsedTimer clock;
    clock.start();
    return clock;
}

}  // namespace

CheckupWindows::CheckupWindows(app::WindowsCtrl& mainWindow, monitor::MonitorWindows& monitors,
                               std::shared_ptr<platform::FilePanels> panels)
    : QObject(&mainWindow),
      mainWindow_(mainWindow),
      panels_(std::move(panels)),
      clock_(startedClock()),
      driver_([this] { return seconds(); }, [&monitors] { return monitors.poller().conditions(); },
              [&monitors](bool held) { monitors.holdLine(held); }) {
    connect(mainWindow.checkupAction(), &QAction::triggered, this, [this] { showCheckup(); });
}

// If the main window has already destroyed its child, the QPointer is null and the delete does
// nothing.
CheckupWindows::~CheckupWindows() { delete window_; }

CheckupWindow& CheckupWindows::showCheckup() {
    if (!window_) {
        window_ = new CheckupWindow(driver_, panels_, &mainWindow_);
        app::placeAndRemember(*window_, mainWindow_, "checkup");
    }
    window_->show();
    window_->raise();
    return *window_;
}

}  // namespace kestrel::checkup_ui
