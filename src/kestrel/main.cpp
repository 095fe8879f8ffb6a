// Kestrel's entry point: installs the platform services, builds and logs the
// parameter tables, opens the main window and runs the Qt main loop.

#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_delegate.h"
#include "app/app_style.h"
#include "app/caret_blink.h"
#include "app/application_id.h"
#include "app/builtin_strings.h"
#include "app/command_line.h"
#include "app/connect_at_start.h"
#include "app/first_frame.h"
#include "app/platform_services.h"
#include "app/qt_translations.h"
#include "app/remembered_settings.h"
#include "app/resource_paths.h"
#include "app/simulator_launcher.h"
#include "app/startup_tables.h"
#include "app/windows_ctrl.h"
#include "kestrel/program_windows.h"
#include "platform/posix/system_log.h"
#include "platform/qt/qt_alert_presenter.h"
#include "platform/qt/qt_file_panels.h"
#include "platform/qt/qt_log_flush.h"
#include "platform/qt/qt_pause.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/qt_termination_signals.h"
#include "platform/qt/qt_timers.h"
#include "platform/services.h"
#include "platform/strings_file.h"
#include "platform/text_format.h"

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

// --lang NAME is remembered for later starts; "--lang system" forgets it again.
std::optional<std::string> languageOverride(const app::CommandLine& options) {
    app::RememberedSettings remembered;
    if (!options.language) return remembered.language();
    if (*options.language == "system") {
        remembered.setLanguage(std::nullopt);
        return std::nullopt;
    }
    remembered.setLanguage(app::chooseLanguage(options.language));
    return options.language;
}

// Installs the services; answers the strings file that could not be used, if any.
std::optional<std::string> installServices(const app::CommandLine& options) {
    auto& services = platform::services();
    services.log = std::make_shared<platform::SystemLog>(
        true, platform::chooseSyslogLevel(options.logLevel, std::getenv("KESTREL_LOG")));
    services.settings = std::make_shared<platform::QtSettingsStore>(
        platform::QtSettingsStore::defaultPath(app::kApplicationId), app::RememberedSettings::groups());
    services.pause = std::make_shared<platform::QtPause>();
    platform::logf("Resources from {}", app::resourceDir());
    const auto language = app::chooseLanguage(languageOverride(options));
    auto strings = app::loadStringsTable(platform::stringsPath(app::resourceDir(), language));
    services.strings = strings.table;
    // Qt's own texts follow the table shown: English when the built-in table stands in.
    if (!strings.unreadable) app::installQtTranslations(language);
    services.alerts = std::make_shared<platform::QtAlertPresenter>(&activeWindow);
    services.timers = std::make_shared<platform::QtTimers>();
    app::installSerialAndNotificationServices(options);
    return strings.unreadable;
}

// Qt ends the process with an abort when it finds no display; say why instead.
bool displayReachable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The icon from the installed icon theme, else the one beside the program.
QIcon applicationIcon() {
    const QString beside = QString::fromStdString(app::resourceDir() + "/icons/hicolor/scalable/apps/" +
                                                  app::kApplicationId + ".svg");
    return QIcon::fromTheme(QString::fromLatin1(app::kApplicationId), QIcon(beside));
}

// Runs `work` once `window` is on the screen, after its first paint: the wait dialog
// of a connection started then is seen before the port's first pause holds the
// program.
void whenOnScreen(QWidget& window, std::function<void()> work) {
    struct Watch : QObject {
        std::function<void()> work;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* shown = qobject_cast<QWindow*>(watched);
            if (event->type() == QEvent::Expose && shown && shown->isExposed()) {
                QTimer::singleShot(0, shown, work);
                deleteLater();
                shown->removeEventFilter(this);
            }
            return false;
        }
    };
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, &window, std::move(work));
        return;
    }
    auto* watch = new Watch;
    watch->setParent(handle);
    watch->work = std::move(work);
    handle->installEventFilter(watch);
}

// Every way out goes through the main window's quit sequence: a termination signal
// saves without a question, the session's request to save asks at most once.
void connectWaysOut(QApplication& application, app::WindowsCtrl& window) {
    auto* termination = new platform::QtTerminationSignals(&window);
    QObject::connect(termination, &platform::QtTerminationSignals::received, &window, [&window](int signal) {
        window.quitSequence().quitWithoutQuestion("Received " + platform::QtTerminationSignals::name(signal));
    });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager& manager) { window.quitSequence().commitSessionData(manager); });
}


}  // namespace

int main(int argc, char* argv[]) {
    // Everything about the command line is settled before Qt sees a display.
    const std::vector<std::string> args(argv, argv + argc);
    app::CommandLine options = app::parseCommandLine(args);
    if (options.error) {
        std::fprintf(stderr, "kestrel: %s\nTry 'kestrel --help' for the options.\n", options.error->c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(options.usage.c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", app::versionLine().c_str());
        return 0;
    }
    // A language without a table is a mistake, not a choice to remember.
    if (const auto problem = options.language ? app::languageProblem(*options.language) : std::nullopt) {
        std::fprintf(stderr, "kestrel: %s\nTry 'kestrel --help' for the options.\n", problem->c_str());
        return 2;
    }
    const bool platformGiven = std::find(args.begin(), args.end(), "-platform") != args.end() ||
                               std::find(args.begin(), args.end(), "--platform") != args.end();
    if (!platformGiven && !displayReachable()) {
        std::fputs("kestrel: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("Kestrel");
    QApplication::setApplicationVersion(KESTREL_VERSION);
    QApplication::setOrganizationDomain("kestrel.local");
    // The shell groups the windows under the desktop entry of this name and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(app::kApplicationId));
    app::applyDarkStyle(application);
    new app::CaretBlinkTimeout(&application);
    auto simulator = startSimulator(options);
    if (simulator) {
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [&simulator] { simulator->stop(); });
    }
    const auto unreadableStrings = installServices(options);
    platform::flushLogBeforeEachWait();
    app::buildStartupTables();

    auto delegate = std::make_shared<app::AppDelegate>();
    app::WindowsCtrl window(*delegate);
    delegate->menus = window.menuOutlets();
    assembleProgramWindows(window, [] { return std::make_shared<platform::QtFilePanels>(&activeWindow); },
                           app::portFolders(options));
    connectWaysOut(application, window);
    window.windowDidLoad();
    // Looking the icon up in the icon theme costs about as much as building the editor.
    app::afterFirstFrame(window, [] { QApplication::setWindowIcon(applicationIcon()); });
    showMainWindow(window);

    QTimer::singleShot(0, [delegate, unreadableStrings, &window, connect = options.connect] {
        delegate->applicationDidFinishLaunching();
        if (unreadableStrings) app::reportUnreadableStrings(*unreadableStrings);
        // --connect PORT: as the port dialog's confirm, once the window is on screen.
        if (connect) whenOnScreen(window, [&window, port = *connect] { app::connectAtStart(window, port); });
    });
    return application.exec();
}
