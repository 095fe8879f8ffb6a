// The read chain of items 1 to 20 through the real serial code (port, reader thread,
// block cutter, main-loop delivery, receive handler, decoder) against kestrel-sim
// pacing the line like a 115200 baud wire. Prints:
//   - chain time: from the first read frame written to the last reply taken in, and
//     its ratio to the physical limit (20 x (50 + 7) bytes x 10 bits at 115200 baud);
//   - turnaround: from a reply's last byte read off the line to the next frame written.
// Usage: kestrel-serial-bench [RUNS]

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_delegate.h"
#include "platform/fakes/fakes.h"
#include "platform/serial/port_scan.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "protocol/block_cutter.h"
#include "protocol/function.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kPhysicalLimitSeconds = 20.0 * (50 + 7) * 10 / 115200.0;  // 98.96 ms
constexpr double kChainTargetRatio = 1.05;
constexpr double kTurnaroundTargetMs = 0.5;

class NullLog : public platform::Log {
public:
    void write(const std::string&) override {}
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Stands between the controller and the real port and notes the times.
class TimingPort : public platform::SerialPort, public platform::SerialPortDelegate {
public:
    explicit TimingPort(std::shared_ptr<platform::serial::PosixSerialPort> port) : port_(std::move(port)) {
        port_->setDelegate(this);
    }
    std::string name() const override { return port_->name(); }
    std::string path() const override { return port_->path(); }
    void open() override { port_->open(); }
    void close() override { port_->close(); }
    bool isOpen() const override { return port_->isOpen(); }
    void setBaudRate(int baud) override { port_->setBaudRate(baud); }
    int baudRate() const override { return port_->baudRate(); }
    void setDelegate(platform::SerialPortDelegate* delegate) override { delegate_ = delegate; }
    platform::SerialPortDelegate* delegate() const override { return delegate_; }
    bool sendData(const std::uint8_t* data, std::size_t size) override {
        const auto now = Clock::now();
        if (size > 3 && data[2] == protocol::command::ReadSetting) {
            if (data[3] == 1 && !firstWrite) firstWrite = now;
            if (replyArrival) turnaroundsMs.push_back(ms(now - *replyArrival));
        }
        replyArrival.reset();
        return port_->sendData(data, size);
    }

    void serialPortWasOpened(platform::SerialPort&) override {
        if (delegate_) delegate_->serialPortWasOpened(*this);
    }
    void serialPortWasClosed(platform::SerialPort&) override {
        if (delegate_) delegate_->serialPortWasClosed(*this);
    }
    void serialPortWasRemovedFromSystem(platform::SerialPort&) override {
        if (delegate_) delegate_->serialPortWasRemovedFromSystem(*this);
    }
    void serialPortDidEncounterError(platform::SerialPort&, const std::string& error) override {
        std::fprintf(stderr, "serial error: %s\n", error.c_str());
    }
    void serialPortDidReceiveData(platform::SerialPort&, const std::vector<std::uint8_t>& data) override {
        const bool readReply = data.size() == 7 && data[2] == protocol::command::ReadSetting;
        if (readReply) {
            replyArrival = port_->lastBlockReadAt();
            deliveryMs.push_back(ms(Clock::now() - *replyArrival));
        }
        if (delegate_) delegate_->serialPortDidReceiveData(*this, data);
        if (readReply && data[3] == protocol::item::Last) {
            lastTakenIn = Clock::now();
            replyArrival.reset();
            if (onChainEnd) onChainEnd();
        }
    }

    std::optional<Clock::time_point> firstWrite, lastTakenIn, replyArrival;
    std::function<void()> onChainEnd;
    std::vector<double> turnaroundsMs, deliveryMs;

private:
    std::shared_ptr<platform::serial::PosixSerialPort> port_;
    platform::SerialPortDelegate* delegate_ = nullptr;
};

// Runs the real event loop (the main thread sleeps in it between events, as in the
// program) until the chain ends or `timeout` passes.
bool runUntilChainEnds(TimingPort& port, std::chrono::seconds timeout) {
    QEventLoop loop;
    bool ended = false;
    port.onChainEnd = [&] {
        ended = true;
        loop.quit();
    };
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(timeout), &loop, &QEventLoop::quit);
    loop.exec();
    port.onChainEnd = nullptr;
    return ended;
}

bool waitForFile(const std::string& path) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(path);
}

void settle(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    QTemporaryDir folder;
    const std::string link = folder.path().toStdString() + "/usb-kestrel-sim";
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(QStringLiteral(KESTREL_SIM_PATH), {QStringLiteral("--wire-time"), QStringLiteral("--link"),
                                                 QString::fromStdString(link)});
    if (!sim.waitForStarted() || !waitForFile(link)) {
        std::fprintf(stderr, "kestrel-serial-bench: kestrel-sim did not start\n");
        return 1;
    }

    platform::fakes::FakeServices fakes;
    platform::services().log = std::make_shared<NullLog>();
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

    std::vector<double> chainsMs, turnaroundsMs, deliveryMs;
    for (int run = 0; run < runs; ++run) {
        port->firstWrite.reset();
        port->lastTakenIn.reset();
        port->replyArrival.reset();
        port->turnaroundsMs.clear();
        port->deliveryMs.clear();
        protocol::FunctionCMD->ReadMotorParameter(1);
        if (!runUntilChainEnds(*port, std::chrono::seconds(10))) {
            std::fprintf(stderr, "kestrel-serial-bench: chain %d did not complete\n", run + 1);
            return 1;
        }
        chainsMs.push_back(ms(*port->lastTakenIn - *port->firstWrite));
        turnaroundsMs.insert(turnaroundsMs.end(), port->turnaroundsMs.begin(), port->turnaroundsMs.end());
        deliveryMs.insert(deliveryMs.end(), port->deliveryMs.begin(), port->deliveryMs.end());
        settle(std::chrono::milliseconds(20));  // between chains, as between a user's clicks
    }
    sim.terminate();
    sim.waitForFinished();

    const double limitMs = kPhysicalLimitSeconds * 1000;
    const double chainMedian = percentile(chainsMs, 0.5);
    const double turnMedian = percentile(turnaroundsMs, 0.5);
    const double turnP99 = percentile(turnaroundsMs, 0.99);
    std::printf("Read chain of items 1..20 against kestrel-sim --wire-time, %d runs\n", runs);
    std::printf("  physical limit           %8.2f ms  (20 x 57 bytes x 10 bits at 115200 baud)\n", limitMs);
    std::printf("  chain time  median       %8.2f ms  ratio %.3f (target <= %.2f)\n", chainMedian,
                chainMedian / limitMs, kChainTargetRatio);
    std::printf("  chain time  p99          %8.2f ms  ratio %.3f\n", percentile(chainsMs, 0.99),
                percentile(chainsMs, 0.99) / limitMs);
    std::printf("  chain time  min          %8.2f ms  ratio %.3f\n", percentile(chainsMs, 0.0),
                percentile(chainsMs, 0.0) / limitMs);
    std::printf("  turnaround  median       %8.3f ms  (reply read off the line -> next frame written)\n", turnMedian);
    std::printf("  turnaround  p99          %8.3f ms  (target < %.1f)\n", turnP99, kTurnaroundTargetMs);
    std::printf("  of which main-loop hand-over: median %.3f ms, p99 %.3f ms\n", percentile(deliveryMs, 0.5),
                percentile(deliveryMs, 0.99));
    std::printf("  targets: chain %s, turnaround %s\n",
                chainMedian / limitMs <= kChainTargetRatio ? "met" : "NOT met",
                turnP99 < kTurnaroundTargetMs ? "met" : "NOT met");
    state::allSerialPortsInfo.clear();
    app::appdelegate.reset();
    return 0;
}
