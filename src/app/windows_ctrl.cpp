#include "app/windows_ctrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

#include "app/config.h"
#include "app/link_observer.h"
#include "app/port_release.h"
#include "platform/qt/qt_menu_view.h"
#include "platform/qt/qt_mnemonic.h"
#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::app {

namespace {

QString menuText(const char* key) { return QString::fromStdString(platform::localized(key)); }

QKeySequence ctrlShift(Qt::Key key) { return QKeySequence(Qt::CTRL | Qt::SHIFT | key); }

// Keeps an action enabled while a port is open.
class WhilePortOpen : public QObject, public LinkObserver {
public:
    explicit WhilePortOpen(QAction* action) : QObject(action), action_(action) {
        action->setEnabled(false);
        addLinkObserver(this);
    }
    ~WhilePortOpen() override { removeLinkObserver(this); }

    void portOpened(const std::string&) override { action_->setEnabled(true); }
    void portClosed(const std::string&) override { action_->setEnabled(false); }
    void portRemoved(const std::string&) override { action_->setEnabled(false); }

private:
    QAction* action_;
};

}  // namespace

WindowsCtrl::WindowsCtrl(AppDelegate& delegate, QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWindow");
    buildMenus(delegate);
    buildLabelCommands();
    buildDisconnect();
    buildSavedDataMenus();
    buildCheckupItem();
    buildDiagnoseItem();
    buildToolsMenu();
    buildViewMenu();
    buildMenuKey();
}

void WindowsCtrl::buildMenus(AppDelegate& delegate) {
    // Titles come from the strings table at launch; the object names only help tests.
    kestrel_ = menuBar()->addMenu("kestrel");
    aboutKestrel_ = kestrel_->addAction("about_kestrel");
    aboutKestrel_->setMenuRole(QAction::AboutRole);
    kestrel_->addSeparator();
    quitKestrel_ = kestrel_->addAction("quit_kestrel");
    // Ctrl+Q on every desktop: the platform's own Quit key is none on some.
    quitKestrel_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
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

void WindowsCtrl::buildLabelCommands() {
    // The five commands of the editor's labels come first in the Servo menu: they are
    // the ones given most often. The shortcuts are Ctrl+Shift and a letter of the
    // command's name, which no field takes for itself.
    struct Item {
        const char* identifier;
        const char* titleKey;
        QKeySequence keys;
    };
    const Item items[] = {
        {"read", "servo_read_settings", ctrlShift(Qt::Key_R)},
        {"detailset", "servo_write_settings", ctrlShift(Qt::Key_W)},
        {"relax", "servo_relax", ctrlShift(Qt::Key_X)},
        {"capture", "servo_read_back", ctrlShift(Qt::Key_B)},
        {"motorset", "servo_move", ctrlShift(Qt::Key_M)},
    };
    QAction* first = tool_->actions().value(0);
    for (const auto& item : items) {
        auto* action = new QAction(menuText(item.titleKey), tool_);
        action->setObjectName(QStringLiteral("servo_%1").arg(QLatin1String(item.identifier)));
        action->setShortcut(item.keys);
        tool_->insertAction(first, action);
        labelCommands_.push_back({item.identifier, action});
    }
    tool_->insertSeparator(first);
}

void WindowsCtrl::buildDisconnect() {
    QAction* item = config_->addAction(menuText("disconnect"));
    item->setObjectName("disconnect");
    item->setShortcut(ctrlShift(Qt::Key_K));  // beside Serial Port… (Ctrl+K)
    new WhilePortOpen(item);
    connect(item, &QAction::triggered, this, [] { disconnectPort(); });
}

void WindowsCtrl::buildMenuKey() {
    // F10 opens the first menu, as in other desktop programs; Alt alone and Alt with
    // a menu's letter are the menu bar's own.
    auto* openMenus = new QAction(this);
    openMenus->setObjectName("openmenus");
    openMenus->setShortcut(Qt::Key_F10);
    addAction(openMenus);
    connect(openMenus, &QAction::triggered, this, [this] { menuBar()->setActiveAction(kestrel_->menuAction()); });
}

void WindowsCtrl::buildToolsMenu() {
    // The developer tools. Their windows live above this layer: the entry point
    // connects these items to them.
    tools_ = menuBar()->addMenu(menuText("tools"));
    stringsTableConverter_ = tools_->addAction(menuText("strings_table_converter"));
    headerBrowser_ = tools_->addAction(menuText("header_browser"));
    tools_->setObjectName("tools");
    stringsTableConverter_->setObjectName("stringstableconverter");
    headerBrowser_->setObjectName("headerbrowser");
}

void WindowsCtrl::buildCheckupItem() {
    // The last item of the Servo menu, after Snapshots…; its window lives above this
    // layer and the entry point connects the item to it. Not a launch outlet: its
    // title comes from the strings table here.
    checkup_ = tool_->addAction(menuText("checkup_menu"));
    checkup_->setShortcut(ctrlShift(Qt::Key_C));
    checkup_->setObjectName("checkup");
}

void WindowsCtrl::buildDiagnoseItem() {
    // The last item of the Connection menu; titled from the strings table here, as
    // the check-up's item is, and connected to its window by the entry point.
    diagnose_ = config_->addAction(menuText("doctor_menu"));
    diagnose_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    diagnose_->setObjectName("diagnose");
}

void WindowsCtrl::buildViewMenu() {
    // The live monitor and the packet log; like the tools, their windows live above
    // this layer and the entry point connects these items to them.
    view_ = menuBar()->addMenu(menuText("view"));
    liveMonitor_ = view_->addAction(menuText("live_monitor_menu"));
    packetLog_ = view_->addAction(menuText("packet_log_menu"));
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
    setWindowTitle(platform::withoutMnemonic(QString::fromStdString(platform::localized("kestrel"))));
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
