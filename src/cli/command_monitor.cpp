// monitor [--rate HZ] [--count N]: the position and the live values as CSV lines, in
// the columns of the live monitor's export.

#include <chrono>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/item_names.h"
#include "protocol/live_sample.h"
#include "protocol/mcu_contract.h"

namespace kestrel::cli {

namespace item = protocol::item;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kDefaultRate = 10.0;
// Sleeps are cut into slices this long so that an interrupt is seen soon.
constexpr auto kSleepSlice = std::chrono::milliseconds(20);

// The live values, in the order of the columns after the position.
std::vector<int> statusItems() {
    std::vector<int> items;
    for (int n = item::FirstStatus; n <= item::Last; ++n) items.push_back(n);
    return items;
}

// The live values read into a sample's columns.
void fill(protocol::LiveSample& sample, int item, std::int32_t value) {
    switch (item) {
        case item::StatusError: sample.error = value; break;
        case item::StatusDetail: sample.detail = value; break;
        case item::PresentVoltage: sample.voltage = value; break;
        case item::PresentTemperature: sample.temperature = value; break;
        case item::PresentLoad: sample.load = value; break;
        default: break;
    }
}

void sleepUntil(Clock::time_point when) {
    while (!interrupted() && Clock::now() < when) {
        std::this_thread::sleep_for(std::min<Clock::duration>(kSleepSlice, when - Clock::now()));
    }
}

}  // namespace

void runMonitor(Session& session) {
    rejectForeignOptions(session, false, false, true);
    expectArguments(session, 0, "");
    const auto& inv = session.invocation();
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / inv.rate.value_or(kDefaultRate)));

    watchForInterrupt();
    auto& servo = session.oneServo();
    session.output().line(protocol::liveSampleCsvHeader());

    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    const auto start = Clock::now();
    auto next = start;
    for (long taken = 0; !interrupted() && (!inv.count || taken < *inv.count); ++taken) {
        sleepUntil(next);
        if (interrupted()) break;
        protocol::LiveSample sample;
        sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        sample.position = servo.readPosition();
        nlohmann::ordered_json values = {{"time_s", sample.seconds}, {"position", sample.position}};
        for (const auto& [number, value] : servo.readItems(statusItems())) {
            fill(sample, number, value);
            values[itemName(number)] = value;
        }
        session.output().line(protocol::liveSampleAsCsv(sample));
        samples.push_back(values);
        // A slow line or a high rate: the next sample follows at once, none is made up.
        next = std::max(next + period, Clock::now());
    }
    session.output().result("monitor", {{"samples", samples}});
}

}  // namespace kestrel::cli
