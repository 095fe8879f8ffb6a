// Memory over plug cycles: the application controllers with the real port manager,
// serial ports, timers and notification centre, against kestrel-sim in a private port
// folder. Each cycle plugs the simulator in, connects, pulls the port in the middle of
// the read chain and waits until the program has let go of it. Prints the resident
// memory and the heap in use after each cycle and the growth per cycle.
// Usage: kestrel-plug-bench [CYCLES]

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "app/app_delegate.h"
#include "platform/fakes/fakes.h"
#include "platform/services.h"
#include "platform/qt/qt_notification_center.h"
#include "platform/qt/qt_timers.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "platform/serial/qt_port_manager.h"
#include "protocol/block_cutter.h"
#include "protocol/function.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

double heapKb() { return static_cast<double>(mallinfo2().uordblks) / 1024.0; }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool fieldFilled(const char* key) {
    auto* view = state::ObjectDictionaryArray.find(key);
    return view && !view->text().empty();
}

// One cycle; false with a message when the program did not do its part.
bool plugCycle(const std::string& link, const char** failure) {
    QProcess sim;
    sim.setStandardOutputFile(QProcess::nullDevice());
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(QStringLiteral(KESTREL_SIM_PATH),
              {QStringLiteral("--wire-time"), QStringLiteral("--link"), QString::fromStdString(link)});
    if (!sim.waitForStarted()) return *failure = "kestrel-sim did not start", false;
    if (!waitFor([] { return state::allSerialPortsInfo.size() == 1; }, std::chrono::seconds(10)))
        return *failure = "the port was not registered", false;

    // What the port settings dialog does on confirm.
    state::CancelConnectFlag = "";
    state::ToolbarFlag = "InitSerialPort";
    state::selectPort = 0;
    app::appdelegate->serialFormat();
    if (!waitFor([] { return fieldFilled("Kp_value"); }, std::chrono::seconds(10)))
        return *failure = "the read chain did not start", false;

    sim.kill();  // pulled in the middle of the chain
    sim.waitForFinished();
    // A killed simulator leaves its link behind, and the pseudo-terminal number it
    // pointed at may be handed to another process at once: take it away, as udev does.
    std::remove(link.c_str());
    if (!waitFor([] { return !app::appdelegate->serialPort() && state::allSerialPortsInfo.empty(); },
                 std::chrono::seconds(10)))
    {
        std::fprintf(stderr, "port still held: %s, ports registered: %zu\n",
                     app::appdelegate->serialPort() ? "yes" : "no", state::allSerialPortsInfo.size());
        return *failure = "the removal was not handled", false;
    }
    for (int item = 1; item <= 20; ++item) state::ObjectDictionaryArray.find(protocol::parameterItem(item)->fieldKey)->setText("");
    waitFor([] { return false; }, std::chrono::milliseconds(50));  // let the last turns run
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int cycles = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    constexpr int kWarmUp = 3;

    QTemporaryDir folder;
    const std::string link = folder.path().toStdString() + "/usb-kestrel-sim";

    platform::resetServices();  // a quiet log, pauses and alerts answered at once
    auto& services = platform::services();
    services.timers = std::make_shared<platform::QtTimers>();
    services.notifications = std::make_shared<platform::QtNotificationCenter>();
    for (int item = 1; item <= 20; ++item)
        state::ObjectDictionaryArray.add(protocol::parameterItem(item)->fieldKey,
                                       std::make_shared<platform::fakes::InMemoryView>());
    for (const char* key : {"ConnectStatus", "RXcmd", "TXcmd", "NoticeMSGview", "errormsg"})
        state::ObjectDictionaryArray.add(key, std::make_shared<platform::fakes::InMemoryView>());
    state::limitFlag = "";

    platform::serial::ScanPlaces places;
    places.systemPorts = false;
    places.portFolders = {folder.path().toStdString()};
    auto manager = std::make_shared<platform::serial::QtPortManager>(
        places, std::make_shared<platform::serial::QtMainThreadExecutor>(), protocol::blockCutterFactory());
    services.ports = manager;
    protocol::FunctionCMD = std::make_shared<protocol::Function>();
    auto delegate = std::make_shared<app::AppDelegate>();
    delegate->applicationDidFinishLaunching();
    app::appdelegate = std::make_shared<app::AppDelegate>();

    std::vector<double> resident, heap;
    for (int cycle = 1; cycle <= kWarmUp + cycles; ++cycle) {
        const char* failure = nullptr;
        if (!plugCycle(link, &failure)) {
            std::fprintf(stderr, "kestrel-plug-bench: cycle %d: %s\n", cycle, failure);
            return 1;
        }
        if (cycle <= kWarmUp) continue;
        resident.push_back(residentMiB());
        heap.push_back(heapKb());
        std::printf("cycle %3d  resident %7.2f MB  heap in use %9.1f KB\n", cycle - kWarmUp, resident.back(),
                    heap.back());
    }
    const double perCycleHeap = (heap.back() - heap.front()) / static_cast<double>(heap.size() - 1);
    const double perCycleResident = (resident.back() - resident.front()) * 1024.0 / static_cast<double>(resident.size() - 1);
    std::printf("\nover %d plug cycles (after %d to warm up):\n", cycles, kWarmUp);
    std::printf("  resident  %.2f -> %.2f MB, %.1f KB per cycle\n", resident.front(), resident.back(), perCycleResident);
    std::printf("  heap      %.1f -> %.1f KB, %.1f KB per cycle\n", heap.front(), heap.back(), perCycleHeap);
    manager->shutDown();
    return 0;
}
