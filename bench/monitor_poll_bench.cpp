// The live monitor and the packet log, open and polling at 20 Hz, in the real
// program (main window, editor, serial code) against kestrel-sim --wire-time on the
// offscreen platform. Prints:
//   - the achieved poll rate and the missed polls;
//   - the user's command latency while polling: from a "press" (posted to the main
//     loop from another thread, as an input event arrives) to its set-position frame
//     being written to the port;
//   - resident memory after the first minute and at the end, and the CPU used by the
//     program (the simulator runs in its own process), also by thread with its
//     wake-ups.
// Usage: kestrel-monitor-bench [SECONDS]   (600 by default)

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "app/app_delegate.h"
#include "app/command_line.h"
#include "kestrel/editor_window.h"
#include "app/connection_position_read.h"
#include "app/link_observer.h"
#include "app/platform_services.h"
#include "app/repaint_pacer.h"
#include "app/screen_fit.h"
#include "app/app_style.h"
#include "app/startup_tables.h"
#include "platform/qt/qt_log_flush.h"
#include "app/windows_ctrl.h"
#include "monitor/live_monitor_window.h"
#include "monitor/monitor_windows.h"
#include "platform/fakes/fakes.h"
#include "platform/services.h"
#include "platform/qt/qt_timers.h"
#include "protocol/function.h"
#include "protocol/mcu_contract.h"
#include "state/shared_state.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

constexpr double kExchangeMs = (50 + 7) * 10 / 115200.0 * 1000;  // one command and its reply: 4.95 ms

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// The program's CPU time so far, user and kernel.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double kernelCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_stime);
}

void runFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!done() && Clock::now() < end) runFor(std::chrono::milliseconds(10));
    return done();
}

// Notes when each set-position frame is written.
class PressTimer : public app::LinkObserver {
public:
    void frameSent(const std::vector<std::uint8_t>& frame, bool) override {
        if (frame.size() >= 3 && frame[2] == protocol::command::SetPosition && pressedAt) {
            latenciesMs.push_back(ms(Clock::now() - *pressedAt));
            pressedAt.reset();
        }
    }
    std::optional<Clock::time_point> pressedAt;
    std::vector<double> latenciesMs;
};

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::applyDarkStyle(application);
    QApplication::setOrganizationDomain("kestrel.local");
    QApplication::setApplicationName("kestrel-monitor-bench");
    const int seconds = argc > 1 ? std::max(70, std::atoi(argv[1])) : 600;

    QTemporaryDir folder;
    const std::string link = folder.path().toStdString() + "/usb-kestrel-sim";
    QProcess sim;
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(QStringLiteral(KESTREL_SIM_PATH),
              {QStringLiteral("--wire-time"), QStringLiteral("--link"), QString::fromStdString(link)});
    if (!sim.waitForStarted() || !runUntil([&] { return std::filesystem::exists(link); }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "kestrel-monitor-bench: kestrel-sim did not start\n");
        return 1;
    }

    platform::resetServices();  // a quiet log, alerts answered at once, pauses skipped
    platform::services().timers = std::make_shared<platform::QtTimers>();
    app::CommandLine options;
    options.portDirs.push_back(folder.path().toStdString());
    app::installSerialAndNotificationServices(options);
    platform::flushLogBeforeEachWait();
    app::buildStartupTables();

    auto delegate = std::make_shared<app::AppDelegate>();
    app::WindowsCtrl window(*delegate);
    delegate->menus = window.menuOutlets();
    // Built as the program builds its main window: the editor in its scroll area, the
    // window painted at most once per screen frame.
    app::buildEditorContent(window);
    auto* monitor = new monitor::MonitorWindows(window, std::make_shared<platform::fakes::ScriptedFilePanels>());
    window.windowDidLoad();
    app::fitWindowToScreen(window);
    new app::RepaintPacer(&window);
    window.show();
    delegate->applicationDidFinishLaunching();

    if (!runUntil([] { return !state::allSerialPortsInfo.empty(); }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "kestrel-monitor-bench: the simulator's port was not found\n");
        return 1;
    }
    state::selectPort = 0;
    state::SelectSerial = state::allSerialPortsInfo.front();
    state::CancelConnectFlag = "";
    state::ToolbarFlag = "InitSerialPort";
    app::appdelegate->serialFormat();
    if (!runUntil([] { return state::CanUseKestrel == "true" && !app::connectionPositionRead().chainRunning(); },
                  std::chrono::seconds(30))) {
        std::fprintf(stderr, "kestrel-monitor-bench: no servo connected\n");
        return 1;
    }

    // KESTREL_BENCH_SHOW=none|editor|monitor|plots|log: which windows are shown (all
    // by default), to tell the costs apart.
    const QByteArray show = qgetenv("KESTREL_BENCH_SHOW");
    if (show == "none" || show == "monitor" || show == "plots" || show == "log") window.hide();
    if (show.isEmpty() || show == "monitor" || show == "log") monitor->showPacketLog();
    if (show.isEmpty() || show == "monitor" || show == "plots") monitor->showLiveMonitor();
    monitor->setRate(20);
    monitor->setPolling(true);
    monitor->poller().resetCounts();

    PressTimer presses;
    app::addLinkObserver(&presses);
    std::atomic<bool> stop{false};
    std::mutex pressMutex;
    // A "user" presses the dial about twice a second, at random moments: the press
    // arrives in the main loop like an input event and sends a set-position frame.
    std::thread user([&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> gapMs(300, 700), position(100, 900);
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
            const int target = position(random);
            const auto pressed = Clock::now();
            QMetaObject::invokeMethod(&application, [&, target, pressed] {
                presses.pressedAt = pressed;
                if (protocol::FunctionCMD) protocol::FunctionCMD->SetServoPosition(target);
            }, Qt::QueuedConnection);
        }
    });

    const auto start = Clock::now();
    const double cpuAtStart = cpuSeconds();
    runFor(std::chrono::seconds(60));
    const double rssAfterMinute = residentMiB();
    const double cpuAfterMinute = cpuSeconds();
    const double kernelAfterMinute = kernelCpuSeconds();
    const auto threadsAfterMinute = threadUse();
    const auto minuteMark = Clock::now();
    double rssPeak = rssAfterMinute;
    for (int s = 60; s < seconds; s += 10) {
        runFor(std::chrono::seconds(std::min(10, seconds - s)));
        rssPeak = std::max(rssPeak, residentMiB());
    }
    const double rssEnd = residentMiB();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double wallAfterMinute = std::chrono::duration<double>(Clock::now() - minuteMark).count();
    const double cpuAll = cpuSeconds() - cpuAtStart;
    const double cpuRest = cpuSeconds() - cpuAfterMinute;
    const double kernelRest = kernelCpuSeconds() - kernelAfterMinute;
    const auto threadsAtEnd = threadUse();
    stop = true;
    user.join();
    app::removeLinkObserver(&presses);

    const auto& poller = monitor->poller();
    std::printf("Live monitor and packet log open, polling at 20 Hz against kestrel-sim --wire-time, %d s\n", seconds);
    std::printf("  polls sent %llu, answered %llu, missed %llu\n",
                static_cast<unsigned long long>(poller.pollsSent()),
                static_cast<unsigned long long>(poller.pollsAnswered()),
                static_cast<unsigned long long>(poller.pollsMissed()));
    std::printf("  achieved rate            %8.2f polls/s (asked 20)\n",
                static_cast<double>(poller.pollsAnswered()) / wall);
    std::printf("  samples held             %8zu (ring of %zu)\n", poller.samples().size(),
                monitor::Poller::kSampleCapacity);
    std::printf("  packet log entries       %8zu (%llu oldest dropped)\n", monitor->packetLog().entries().size(),
                static_cast<unsigned long long>(monitor->packetLog().entries().dropped()));
    std::printf("  press -> set-position frame written: %zu presses, median %.3f ms, p99 %.3f ms, max %.3f ms"
                " (one exchange %.2f ms)\n",
                presses.latenciesMs.size(), percentile(presses.latenciesMs, 0.5),
                percentile(presses.latenciesMs, 0.99), percentile(presses.latenciesMs, 1.0), kExchangeMs);
    std::printf("  resident memory: after 1 min %.1f MiB, peak %.1f MiB, end %.1f MiB, growth after 1 min %.2f MiB"
                " (target < 2)\n", rssAfterMinute, rssPeak, rssEnd, rssEnd - rssAfterMinute);
    std::printf("  CPU of one core: %.2f %% overall, %.2f %% after the first minute (target < 5)\n",
                100.0 * cpuAll / wall, 100.0 * cpuRest / wallAfterMinute);
    std::printf("    of which in the kernel %.2f %% after the first minute\n", 100.0 * kernelRest / wallAfterMinute);
    std::printf("  by thread, after the first minute:\n");
    printThreadUse(threadsAfterMinute, threadsAtEnd, wallAfterMinute);
    monitor->setPolling(false);
    sim.terminate();
    sim.waitForFinished();
    state::allSerialPortsInfo.clear();
    app::appdelegate.reset();
    return 0;
}
