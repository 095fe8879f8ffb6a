// Kestrel's entry point: installs the platform services, builds and logs the
// parameter tables, opens the main window and runs the Qt main loop.

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

#include "app/app_delegate.h"
#include "app/app_style.h"
#include "app/builtin_strings.h"
#include "app/command_line.h"
#include "app/platform_services.h"
#include "app/resource_paths.h"
#include "app/simulator_launcher.h"
#include "app/snapshot_fields.h"
#include "app/startup_tables.h"
#include "app/windows_ctrl.h"
#include "dialogs/about.h"
#include "dialogs/embedded_dialogs.h"
#include "editor/setting_validation.h"
#include "editor/view_controller.h"
#include "monitor/monitor_windows.h"
#include "platform/posix/system_log.h"
#include "platform/qt/qt_alert_presenter.h"
#include "platform/qt/qt_file_panels.h"
#include "platform/qt/qt_pause.h"
#include "platform/qt/qt_timers.h"
#include "platform/services.h"
#include "platform/strings_file.h"
#include "tools/tool_windows.h"

using namespace kestrel;

namespace {

QWidget* activeWindow() { return QApplication::activeWindow(); }

// With --simulate: starts kestrel-sim and adds its private port folder to the ports
// Kestrel watches. Without a simulator Kestrel still runs, on the real ports only.
std::unique_ptr<app::SimulatorLauncher> startSimulator(app::CommandLine& options) {
    if (!options.simulate) return nullptr;
    auto simulator = std::make_unique<app::SimulatorLauncher>(app::SimulatorLauncher::besideThisProgram());
    if (!simulator->start()) {
        std::fprintf(stderr, "kestrel: no simulated servo: %s\n", simulator->error().c_str());
        return nullptr;
    }
    std::fprintf(stderr, "kestrel: simulated servo on %s (its frames: %s)\n", simulator->portFolder().c_str(),
                 simulator->logFile().c_str());
    options.portDirs.push_back(simulator->portFolder());
    return simulator;
}

// Installs the services; answers the strings file that could not be used, if any.
std::optional<std::string> installServices(const app::CommandLine& options) {
    auto& services = platform::services();
    services.log = std::make_shared<platform::SystemLog>();
    services.pause = std::make_shared<platform::QtPause>();
    const auto language = app::chooseLanguage(options.language);
    auto strings = app::loadStringsTable(platform::stringsPath(app::resourceDir(), language));
    services.strings = strings.table;
    services.alerts = std::make_shared<platform::QtAlertPresenter>(&activeWindow);
    services.timers = std::make_shared<platform::QtTimers>();
    app::installSerialAndNotificationServices(options);
    return strings.unreadable;
}

void connectToolsMenu(app::WindowsCtrl& window) {
    auto panels = std::make_shared<platform::QtFilePanels>(&activeWindow);
    QObject::connect(window.stringsTableConverterAction(), &QAction::triggered, &window,
                     [&window, panels] { tools::showStringsTableConverter(&window, panels); });
    QObject::connect(window.headerBrowserAction(), &QAction::triggered, &window,
                     [&window, panels] { tools::showHeaderBrowser(&window, panels); });
}

}  // namespace

int main(int argc, char* argv[]) {
    app::CommandLine options = app::parseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (options.error) {
        std::fprintf(stderr, "kestrel: %s\n", options.error->c_str());
        return 2;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("Kestrel");
    QApplication::setApplicationVersion(KESTREL_VERSION);
    QApplication::setOrganizationDomain("kestrel.local");
    app::applyDarkStyle(application);
    auto simulator = startSimulator(options);
    if (simulator) {
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [&simulator] { simulator->stop(); });
    }
    const auto unreadableStrings = installServices(options);
    app::buildStartupTables();

    auto delegate = std::make_shared<app::AppDelegate>();
    app::WindowsCtrl window(*delegate);
    delegate->menus = window.menuOutlets();
    auto* editor = new editor::ViewController(&window);
    dialogs::embedDialogs(editor);
    // Snapshots loaded into the setting fields are checked as if the user typed them.
    app::setSettingEntryCheck(
        [](const std::string& identifier, platform::View& field) { editor::settingEntered(identifier, field); });
    window.setCentralWidget(editor);
    QObject::connect(window.aboutAction(), &QAction::triggered, &window,
                     [&window] { dialogs::showAboutPanel(&window); });
    connectToolsMenu(window);
    // View › Live Monitor and View › Packet Log; the packet log records from here on.
    new monitor::MonitorWindows(window, std::make_shared<platform::QtFilePanels>(&activeWindow));
    window.setFilePanels(std::make_shared<platform::QtFilePanels>(&activeWindow));
    window.windowDidLoad();
    // The editor's content is a fixed 1024 x 768: the window takes its size from it.
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
    window.show();

    QTimer::singleShot(0, [delegate, unreadableStrings] {
        delegate->applicationDidFinishLaunching();
        if (unreadableStrings) app::reportUnreadableStrings(*unreadableStrings);
    });
    return application.exec();
}
