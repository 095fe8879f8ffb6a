#include "app/windows_ctrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

#include "app/config.h"
#include "platform/qt/qt_menu_view.h"
#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::app {

WindowsCtrl::WindowsCtrl(AppDelegate& delegate, QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWindow");
    buildMenus(delegate);
    buildSavedDataMenus();
    buildCheckupItem();
    buildDiagnoseItem();
    buildToolsMenu();
    buildViewMenu();
}

void WindowsCtrl::buildMenus(AppDelegate& delegate) {
    // Titles come from the strings table at launch; the object names only help tests.
    kestrel_ = menuBar()->addMenu("kestrel");
    aboutKestrel_ = kestrel_->addAction("about_kestrel");
    aboutKestrel_->setMenuRole(QAction::AboutRole);
    kestrel_->addSeparator();
    quitKestrel_ = kestrel_->addAction("quit_kestrel");
    quitKestrel_->setShortcut(QKeySequence::Quit);
    // Ctrl+Q quits from every window of the program, not only from this one.
    quitKestrel_->setShortcutContext(Qt::ApplicationShortcut);
    quitKestrel_->setMenuRole(QAction::QuitRole);

    tool_ = menuBar()->addMenu("tool");
    rebootServo_ = tool_->addAction("reboot_servo");
    resetServo_ = tool_->addAction("reset_servo");

    config_ = menuBar()->addMenu("config");
    port_ = config_->addAction("port_setting");
    port_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    detectionMotor_ = config_->addAction("detection_motor");
    detectionMotor_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));

    kestrel_->setObjectName("kestrel");
    tool_->setObjectName("tool");
    config_->setObjectName("config");
    aboutKestrel_->setObjectName("aboutkestrel");
    quitKestrel_->setObjectName("quitkestrel");
    rebootServo_->setObjectName("rebootservo");
    resetServo_->setObjectName("resetservo");
    port_->setObjectName("port");
    detectionMotor_->setObjectName("detectionmotor");

    connect(quitKestrel_, &QAction::triggered, this, [this] { quitKestrel(); }, Qt::QueuedConnection);
    connect(rebootServo_, &QAction::triggered, this, [&delegate] { delegate.RebootServo(); });
    connect(resetServo_, &QAction::triggered, this, [&delegate] { delegate.ResetServo(); });
    connect(detectionMotor_, &QAction::triggered, this, [&delegate] { delegate.DetectionMotro(); });
    connect(port_, &QAction::triggered, this, [this] { showPortSettings(); });
}

void WindowsCtrl::buildToolsMenu() {
    // The developer tools. Their windows live above this layer: the entry point
    // connects these items to them.
    tools_ = menuBar()->addMenu(QString::fromStdString(platform::localized("tools")));
    stringsTableConverter_ = tools_->addAction(QString::fromStdString(platform::localized("strings_table_converter")));
    headerBrowser_ = tools_->addAction(QString::fromStdString(platform::localized("header_browser")));
    tools_->setObjectName("tools");
    stringsTableConverter_->setObjectName("stringstableconverter");
    headerBrowser_->setObjectName("headerbrowser");
}

void WindowsCtrl::buildCheckupItem() {
    // The last item of the Servo menu, after Snapshots…; its window lives above this
    // layer and the entry point connects the item to it. Not a launch outlet: its
    // title comes from the strings table here.
    checkup_ = tool_->addAction(QString::fromStdString(platform::localized("checkup_menu")));
    checkup_->setObjectName("checkup");
}

void WindowsCtrl::buildDiagnoseItem() {
    // The last item of the Connection menu; titled from the strings table here, as
    // the check-up's item is, and connected to its window by the entry point.
    diagnose_ = config_->addAction(QString::fromStdString(platform::localized("doctor_menu")));
    diagnose_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    diagnose_->setObjectName("diagnose");
}

void WindowsCtrl::buildViewMenu() {
    // The live monitor and the packet log; like the tools, their windows live above
    // this layer and the entry point connects these items to them.
    view_ = menuBar()->addMenu(QString::fromStdString(platform::localized("view")));
    liveMonitor_ = view_->addAction(QString::fromStdString(platform::localized("live_monitor")));
    packetLog_ = view_->addAction(QString::fromStdString(platform::localized("packet_log")));
    liveMonitor_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    packetLog_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    view_->setObjectName("view");
    liveMonitor_->setObjectName("livemonitor");
    packetLog_->setObjectName("packetlog");
}

MenuOutlets WindowsCtrl::menuOutlets() const {
    using platform::QtActionView;
    return MenuOutlets{platform::menuView(kestrel_),
                       std::make_shared<QtActionView>(aboutKestrel_),
                       std::make_shared<QtActionView>(quitKestrel_),
                       platform::menuView(tool_),
                       std::make_shared<QtActionView>(rebootServo_),
                       std::make_shared<QtActionView>(resetServo_),
                       platform::menuView(config_),
                       std::make_shared<QtActionView>(port_),
                       std::make_shared<QtActionView>(detectionMotor_)};
}

void WindowsCtrl::showPortSettings() {
    // One dialog at a time; it deletes itself when it closes.
    if (auto* open = findChild<Config*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new Config(this);
    dialog->show();
}

void WindowsCtrl::windowDidLoad() {
    setWindowTitle(QString::fromStdString(platform::localized("kestrel")));
    setMouseTracking(true);
}

bool WindowsCtrl::windowShouldClose() {
    // Unsaved snapshots are not lost without a question: once the store is in use,
    // closing runs the quit check, which saves and asks when saving fails. Without
    // the store, or with nothing to save, the window closes at once.
    return quitSequence_->mayEnd();
}

void WindowsCtrl::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program at once, whatever other windows are
    // open: none of them is asked, and the program's clean-up runs on the way out.
    event->ignore();
    if (quitSequence_->ending() || !windowShouldClose()) return;
    platform::logLine("OK");
    quitSequence_->end();
}

}  // namespace kestrel::app
