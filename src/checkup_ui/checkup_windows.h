#pragma once
// The check-up of one running program: the driver on the link, with the live
// monitor's view of the line and its polls held off while a run is on, and
// Servo › Check-up…, which opens the window beside the editor.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

#include "checkup_ui/checkup_driver.h"
#include "platform/file_panels.h"

namespace kestrel::app {
class WindowsCtrl;
}
namespace kestrel::monitor {
class MonitorWindows;
}

namespace kestrel::checkup_ui {

class CheckupWindow;

class CheckupWindows : public QObject {
    Q_OBJECT
public:
    CheckupWindows(app::WindowsCtrl& mainWindow, monitor::MonitorWindows& monitors,
                   std::shared_ptr<platform::FilePanels> panels);

    // The window goes first: it holds on to the driver until it is gone.
    ~CheckupWindows() override;

    CheckupWindow& showCheckup();
    CheckupDriver& driver() { return driver_; }

private:
    double seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

    app::WindowsCtrl& mainWindow_;
    std::shared_ptr<platform::FilePanels> panels_;
    QElapsedTimer clock_;
    CheckupDriver driver_;
    QPointer<CheckupWindow> window_;
};

}  // namespace kestrel::checkup_ui
