// The read chain as the user runs it: the real main window and editor (on Qt's
// offscreen platform, dark style, painted), the real system log writing to a file,
// the real strings, timers and pause, against kestrel-sim pacing the line like a
// 115200 baud wire. Each chain is started with a click on the "read" label. Prints,
// per round and as the median over the rounds, the chain time as a ratio to the line
// limit, the turnaround (reply read off the line -> next frame written) and the CPU
// per chain, then the CPU the connected, idle program uses (read from /proc).
// kestrel-serial-bench is the lower bound these figures are held against.
// Usage: kestrel-app-bench [CHAINS_PER_ROUND] [ROUNDS] [IDLE_SECONDS]

#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/app_style.h"
#include "app/builtin_strings.h"
#include "app/repaint_pacer.h"
#include "app/resource_paths.h"
#include "kestrel/editor_window.h"
#include "app/screen_fit.h"
#include "app/startup_tables.h"
#include "app/windows_ctrl.h"
#include "chain_timing.h"
#include "platform/fakes/fakes.h"
#include "platform/posix/system_log.h"
#include "platform/qt/qt_log_flush.h"
#include "platform/qt/qt_pause.h"
#include "platform/qt/qt_timers.h"
#include "platform/serial/port_scan.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "platform/strings_file.h"
#include "protocol/block_cutter.h"
#include "state/shared_state.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

constexpr double kIdleTargetPercent = 0.2;

// The bench's own messages go to the terminal; stderr carries the program's log.
int terminal = STDERR_FILENO;

void fail(const char* what) { dprintf(terminal, "kestrel-app-bench: %s\n", what); }

double processRunNs() { return processCpuSeconds() * 1e9; }

void reportIdle(double seconds) {
    settle(std::chrono::milliseconds(1000));
    const double runBefore = processRunNs();
    const long wakeBefore = mainThreadWakeUps();
    const auto start = Clock::now();
    settle(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    const double wallNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    const double percent = 100.0 * (processRunNs() - runBefore) / wallNs;
    const double wakeUps = static_cast<double>(mainThreadWakeUps() - wakeBefore) / (wallNs / 1e9);
    std::printf("Idle, connected, %.0f s: %.3f %% of a core (target < %.1f %%), main thread %.0f wake-ups/s, "
                "%.1f us CPU each\n",
                seconds, percent, kIdleTargetPercent, wakeUps,
                wakeUps > 0 ? (processRunNs() - runBefore) / 1000.0 / (wakeUps * wallNs / 1e9) : 0.0);
}

}  // namespace

int main(int argc, char* argv[]) {
    const int chains = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int roundCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const double idleSeconds = argc > 3 ? std::max(0.0, std::atof(argv[3])) : 60.0;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QTemporaryDir folder;
    const std::string logPath = folder.path().toStdString() + "/kestrel.log";
    terminal = dup(STDERR_FILENO);
    if (!std::freopen(logPath.c_str(), "w", stderr)) {
        fail("cannot write the log file");
        return 1;
    }

    QApplication application(argc, argv);
    app::applyDarkStyle(application);
    const std::string link = folder.path().toStdString() + "/usb-kestrel-sim";
    QProcess sim;
    if (!startWireTimeSimulator(sim, KESTREL_SIM_PATH, link)) {
        fail("kestrel-sim did not start");
        return 1;
    }

    // The program's own services, but for the port manager, notifications and alerts,
    // which the chain never reaches: the port is handed to the controller directly.
    platform::fakes::FakeServices fakes;
    auto& services = platform::services();
    services.log = std::make_shared<platform::SystemLog>(true, platform::SyslogLevel::Normal);
    services.strings = app::loadStringsTable(platform::stringsPath(app::resourceDir(), "en")).table;
    services.timers = std::make_shared<platform::QtTimers>();
    services.pause = std::make_shared<platform::QtPause>();
    platform::flushLogBeforeEachWait();
    app::buildStartupTables();

    auto delegate = std::make_shared<app::AppDelegate>();
    app::WindowsCtrl window(*delegate);
    delegate->menus = window.menuOutlets();
    QWidget* editor = app::buildEditorContent(window);
    window.windowDidLoad();
    app::fitWindowToScreen(window);
    new app::RepaintPacer(&window);
    window.show();
    delegate->applicationDidFinishLaunching();

    auto executor = std::make_shared<platform::serial::QtMainThreadExecutor>();
    auto port = std::make_shared<TimingPort>(platform::serial::PosixSerialPort::create(
        "usb-kestrel-sim", platform::serial::characterDeviceBehind(link), executor, protocol::blockCutterFactory()));
    state::allSerialPortsInfo = {port};
    state::selectPort = 0;
    app::appdelegate->serialFormat();  // opens, then init, detection and a first (warm-up) chain
    if (!runUntilChainEnds(*port, std::chrono::seconds(20))) {
        fail("the first read chain did not complete");
        return 1;
    }

    QWidget* readLabel = editor->findChild<QWidget*>("read");
    if (!readLabel || !readLabel->isEnabled()) {
        fail("no enabled \"read\" label");
        return 1;
    }
    std::vector<ChainRound> rounds;
    for (int round = 0; round < roundCount; ++round) {
        const auto figures =
            runChainRound(*port, chains, [readLabel] { QTest::mouseClick(readLabel, Qt::LeftButton); });
        if (!figures) {
            fail("a chain did not complete");
            return 1;
        }
        rounds.push_back(*figures);
    }
    const ChainRound m = reportChainRounds("Application read chain, items 1..20 (window, log file)", rounds, chains);
    std::printf("  targets: chain <= %.2f x %s, turnaround median < 0.2 ms %s, p99 < 1 ms %s\n", kChainTargetRatio,
                m.chainMedianMs / (kPhysicalLimitSeconds * 1000) <= kChainTargetRatio ? "met" : "NOT met",
                m.turnMedianMs < 0.2 ? "met" : "NOT met", m.turnP99Ms < 1.0 ? "met" : "NOT met");
    std::printf("  log file: %.0f kB over the run\n",
                static_cast<double>(std::filesystem::file_size(logPath)) / 1024.0);
    std::fflush(stdout);
    if (idleSeconds > 0) reportIdle(idleSeconds);

    sim.terminate();
    sim.waitForFinished();
    state::allSerialPortsInfo.clear();
    return 0;
}
