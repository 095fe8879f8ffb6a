#pragma once
// The main window: its menus, its title, pointer-move delivery for hover help, the
// saved-data commands (File > Save, Edit > Undo and Redo, the Snapshots window) and
// the two ways out: Quit, and closing the window.
//
// Every menu and item has an Alt letter (the strings tables mark it), F10 opens the
// first menu, and the commands a user gives often have shortcuts (see the README's
// table of keys).

#include <QMainWindow>

#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/quit_sequence.h"
#include "app/saved_data.h"
#include "platform/file_panels.h"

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
    // View › Live Monitor (Ctrl+M) and View › Packet Log (Ctrl+L).
    QAction* liveMonitorAction() const { return liveMonitor_; }
    QAction* packetLogAction() const { return packetLog_; }
    // Servo › Check-up… (its window lives above this layer, as the monitor's do).
    QAction* checkupAction() const { return checkup_; }
    // Connection › Diagnose… (Ctrl+Shift+D): the connection doctor, whose window
    // lives above this layer too.
    QAction* diagnoseAction() const { return diagnose_; }
    // Servo › Read Settings, Write All Settings, Relax, Read Back Position and Move to
    // Typed Position: the editor's command labels as menu items. Each runs the command
    // of the label whose identifier it carries; the editor lives above this layer and
    // connects them.
    struct LabelCommandItem {
        std::string identifier;
        QAction* action;
    };
    const std::vector<LabelCommandItem>& labelCommandItems() const { return labelCommands_; }

    // Opens the port settings dialog (the port menu item).
    void showPortSettings();

    // The application controller's saved-data store.
    SavedData& savedData() { return *savedData_; }
    // The open and save panels of the Snapshots window's Export and Import.
    void setFilePanels(std::shared_ptr<platform::FilePanels> panels) { filePanels_ = std::move(panels); }
    // How the program ends: Quit, closing this window, a signal, the session ending.
    QuitSequence& quitSequence() { return *quitSequence_; }
    // Kestrel > Quit: the quit sequence with the saved-data check.
    void quitKestrel();
    // Closing the window: true when the process may end now. With unsaved changes in
    // the store it runs the same check as Quit first.
    bool windowShouldClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keeps the unsaved-changes mark in the title when the editor retitles the window.
    void changeEvent(QEvent* event) override;

private:
    void buildMenus(AppDelegate& delegate);
    void buildLabelCommands();
    void buildDisconnect();
    void buildMenuKey();
    void buildSavedDataMenus();
    void attachToContext(SnapshotContext* context);
    void markTitle();
    void buildToolsMenu();
    void buildViewMenu();
    void buildCheckupItem();
    void buildDiagnoseItem();

    QMenu* kestrel_ = nullptr;
    QMenu* tool_ = nullptr;
    QMenu* config_ = nullptr;
    QAction* aboutKestrel_ = nullptr;
    QAction* quitKestrel_ = nullptr;
    QAction* rebootServo_ = nullptr;
    QAction* resetServo_ = nullptr;
    QAction* checkup_ = nullptr;
    QAction* port_ = nullptr;
    QAction* detectionMotor_ = nullptr;
    QAction* diagnose_ = nullptr;
    std::vector<LabelCommandItem> labelCommands_;

    SavedData* savedData_ = nullptr;
    QuitSequence* quitSequence_ = nullptr;
    QMenu* file_ = nullptr;
    QMenu* edit_ = nullptr;
    QAction* save_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* snapshots_ = nullptr;
    std::shared_ptr<platform::FilePanels> filePanels_;
    QMenu* tools_ = nullptr;
    QAction* stringsTableConverter_ = nullptr;
    QAction* headerBrowser_ = nullptr;
    QMenu* view_ = nullptr;
    QAction* liveMonitor_ = nullptr;
    QAction* packetLog_ = nullptr;
};

}  // namespace kestrel::app
