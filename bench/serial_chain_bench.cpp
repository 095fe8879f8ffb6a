// The read chain of items 1 to 20 through the real serial code (port, reader thread,
// block cutter, main-loop delivery, receive handler, decoder) against kestrel-sim
// pacing the line like a 115200 baud wire, with in-memory views and no log: the lower
// bound for the application (kestrel-app-bench measures the whole program). Prints,
// per round and as the median over the rounds:
//   - chain time: from the first read frame written to the last reply taken in, as a
//     ratio to the line limit (20 x (50 + 7) bytes x 10 bits at 115200 baud);
//   - turnaround: from a reply's last byte read off the line to the next frame written;
//   - CPU per chain: the process's user and system time over a chain.
// Usage: kestrel-serial-bench [CHAINS_PER_ROUND] [ROUNDS]

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "chain_timing.h"
#include "platform/fakes/fakes.h"
#include "platform/services.h"
#include "platform/serial/port_scan.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "protocol/block_cutter.h"
#include "protocol/function.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

using namespace kestrel;
using namespace kestrel::bench;

namespace {

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int chains = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int roundCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir folder;
    const std::string link = folder.path().toStdString() + "/usb-kestrel-sim";
    QProcess sim;
    if (!startWireTimeSimulator(sim, KESTREL_SIM_PATH, link)) {
        std::fprintf(stderr, "kestrel-serial-bench: kestrel-sim did not start\n");
        return 1;
    }

    platform::resetServices();  // a quiet log, pauses and alerts answered at once
    for (int item = 1; item <= 20; ++item)
        state::ObjectDictionaryArray.add(protocol::parameterItem(item)->fieldKey,
                                       std::make_shared<platform::fakes::InMemoryView>());
    state::limitFlag = "";
    state::CancelConnectFlag = "";
    protocol::FunctionCMD = std::make_shared<protocol::Function>();
    app::appdelegate = std::make_shared<app::AppDelegate>();

    auto executor = std::make_shared<platform::serial::QtMainThreadExecutor>();
    auto port = std::make_shared<TimingPort>(platform::serial::PosixSerialPort::create(
        "usb-kestrel-sim", platform::serial::characterDeviceBehind(link), executor, protocol::blockCutterFactory()));
    state::allSerialPortsInfo = {port};
    app::appdelegate->serialFormat();  // opens, then init, detection and a first (warm-up) chain
    if (!runUntilChainEnds(*port, std::chrono::seconds(10))) {
        std::fprintf(stderr, "kestrel-serial-bench: the first read chain did not complete\n");
        return 1;
    }

    std::vector<ChainRound> rounds;
    for (int round = 0; round < roundCount; ++round) {
        const auto figures = runChainRound(*port, chains, [] { protocol::FunctionCMD->ReadMotorParameter(1); });
        if (!figures) return 1;
        rounds.push_back(*figures);
    }
    sim.terminate();
    sim.waitForFinished();

    const ChainRound m = reportChainRounds("Serial read chain, items 1..20 (no window, no log)", rounds, chains);
    std::printf("  target: chain %s\n", m.chainMedianMs / (kPhysicalLimitSeconds * 1000) <= kChainTargetRatio
                                             ? "met"
                                             : "NOT met");
    state::allSerialPortsInfo.clear();
    app::appdelegate.reset();
    return 0;
}
