/*
 * Ties one doctor window to the main window's menu action and to the protocol's offer of a
 * diagnosis; both end in showDoctor(), which creates the window on first use and then reuses it.
 */
#include "doctor_ui/doctor_windows.h"

#include <QAction>
#include <QTimer>

#include "app/window_places.h"
#include "app/windows_ctrl.h"
#include "doctor_ui/doctor_window.h"
#include "protocol/diagnose_offer.h"

namespace kestrel::doctor_ui {

DoctorWindows::DoctorWindows(app::WindowsCtrl& mainWindow, std::vector<std::string> portFolders)
    : QObject(&mainWindow), mainWindow_(mainWindow), portFolders_(std::move(portFolders)) {
    connect(mainWindow.diagnoseAction(), &QAction::triggered, this, [this] { showDoctor(); });
    // Offered from inside a reply's handling or a button's: the window opens once
    // that is done.
    protocol::setDiagnoseOffer([this] { QTimer::singleShot(0, this, [this] { showDoctor(); }); });
}

DoctorWindows::~DoctorWindows() {
    // The offer's function holds this object, so it is replaced by an empty one before the object
    // goes.
    protocol::setDiagnoseOffer({});
    delete window_;
}

DoctorWindow& DoctorWindows::showDoctor() {
    // The pointer becomes null if the window is deleted elsewhere, and a new one is then made.
    if (!window_) {
        window_ = new DoctorWindow(portFolders_, &mainWindow_);
        app::placeAndRemember(*window_, mainWindow_, "doctor");
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    window_->diagnoseChosenPort();
    return *window_;
}

}  // namespace kestrel::doctor_ui
