#pragma once
// The connection doctor in the running program: Connection › Diagnose…, and the
// offer of the doctor where a connection fails (the wait dialog, the no-servo
// alert), all opening the one doctor window for the chosen port.

#include <QObject>
#include <QPointer>

#include <string>
#include <vector>

namespace kestrel::app {
class WindowsCtrl;
}

namespace kestrel::doctor_ui {

class DoctorWindow;

class DoctorWindows : public QObject {
    Q_OBJECT
public:
    DoctorWindows(app::WindowsCtrl& mainWindow, std::vector<std::string> portFolders);
    // Takes the offer back and closes the window.
    ~DoctorWindows() override;

    // Shows the window and runs the checks on the chosen port.
    DoctorWindow& showDoctor();

private:
    app::WindowsCtrl& mainWindow_;
    std::vector<std::string> portFolders_;
    QPointer<DoctorWindow> window_;
};

}  // namespace kestrel::doctor_ui
