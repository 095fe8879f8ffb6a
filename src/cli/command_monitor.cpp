// monitor [--rate HZ] [--count N]: the position and the live values as CSV lines.

#include <fmt/format.h>

#include <chrono>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/item_names.h"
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

std::string csvHeader() {
    std::string header = "time_s,position";
    for (int n : statusItems()) header += "," + itemName(n);
    return header;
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
    session.output().line(csvHeader());

    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    const auto start = Clock::now();
    auto next = start;
    for (long taken = 0; !interrupted() && (!inv.count || taken < *inv.count); ++taken) {
        sleepUntil(next);
        if (interrupted()) break;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const std::int32_t position = servo.readPosition();
        std::string line = fmt::format("{:.3f},{}", seconds, position);
        nlohmann::ordered_json sample = {{"time_s", seconds}, {"position", position}};
        for (const auto& [number, value] : servo.readItems(statusItems())) {
            line += fmt::format(",{}", value);
            sample[itemName(number)] = value;
        }
        session.output().line(line);
        samples.push_back(sample);
        // A slow line or a high rate: the next sample follows at once, none is made up.
        next = std::max(next + period, Clock::now());
    }
    session.output().result("monitor", {{"samples", samples}});
}

}  // namespace kestrel::cli
