#pragma once
// The main window: its menus, its title, pointer-move delivery for hover help, and
// the close that ends the process at once.

#include <QMainWindow>

#include "app/app_delegate.h"

class QAction;
class QMenu;

namespace kestrel::app {

class WindowsCtrl : public QMainWindow {
    Q_OBJECT
public:
    explicit WindowsCtrl(AppDelegate& delegate, QWidget* parent = nullptr);

    // Titles the window and turns on pointer moves (hover help needs them).
    void windowDidLoad();

    // The menus and items, for the application delegate's outlets.
    MenuOutlets menuOutlets() const;

    QAction* aboutAction() const { return aboutKestrel_; }
    QAction* portAction() const { return port_; }
    // Tools › Strings Table Converter… and Tools › Header Browser…
    QAction* stringsTableConverterAction() const { return stringsTableConverter_; }
    QAction* headerBrowserAction() const { return headerBrowser_; }

    // Opens the port settings dialog (the port menu item).
    void showPortSettings();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus(AppDelegate& delegate);
    void buildToolsMenu();

    QMenu* kestrel_ = nullptr;
    QMenu* tool_ = nullptr;
    QMenu* config_ = nullptr;
    QAction* aboutKestrel_ = nullptr;
    QAction* quitKestrel_ = nullptr;
    QAction* rebootServo_ = nullptr;
    QAction* resetServo_ = nullptr;
    QAction* port_ = nullptr;
    QAction* detectionMotor_ = nullptr;
    QMenu* tools_ = nullptr;
    QAction* stringsTableConverter_ = nullptr;
    QAction* headerBrowser_ = nullptr;
};

}  // namespace kestrel::app
