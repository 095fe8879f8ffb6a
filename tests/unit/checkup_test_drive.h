#pragma once
// Drives a check-up sequence against the simulator's servo model on a clock the test
// steps: every read takes one exchange time, a Wait jumps to its time. Hooks let a
// test drop requests (unanswered) or act between a request and its answer.

#include <functional>
#include <vector>

#include "checkup/checkup_sequence.h"
#include "protocol/mcu_contract.h"
#include "sim/servo_model.h"

namespace kestrel::test {

class CheckupDrive {
public:
    static constexpr double kExchange = 0.002;  // seconds per request and answer
    static constexpr std::chrono::sys_seconds kStarted{std::chrono::seconds{1'797'000'000}};

    explicit CheckupDrive(const checkup::CheckupPlan& plan, sim::ServoFaults faults = {})
        : sequence(plan, kStarted), servo(now, 1, faults) {}

    checkup::CheckupSequence sequence;
    double now = 100;  // any steady clock
    sim::ServoModel servo;
    std::vector<checkup::Action> actions;  // every action carried out but the waits
    // True: the request goes unanswered.
    std::function<bool(const checkup::Action&)> drop;
    // Called after a request goes out and before its answer comes back.
    std::function<void(const checkup::Action&)> between;

    // Runs until the sequence says Finished (or `limit` actions, against a loop).
    void run(int limit = 200'000) {
        while (limit-- > 0) {
            const checkup::Action action = sequence.next(now);
            if (action.kind == checkup::Action::Kind::Finished) return;
            perform(action);
        }
    }

    void perform(const checkup::Action& action) {
        using Kind = checkup::Action::Kind;
        if (action.kind == Kind::Wait) {
            now = std::max(now, action.until);
            return;
        }
        actions.push_back(action);
        if (action.kind == Kind::Move) {
            servo.setPosition(action.position, now);
            now += kExchange;
            return;
        }
        const int reads = action.kind == Kind::ReadSettings ? 20 : action.kind == Kind::ReadLive ? 5 : 1;
        now += reads * kExchange;
        // The answer, as measured when it comes.
        checkup::ItemValues values{};
        for (int n = 1; n <= 20; ++n) values[static_cast<std::size_t>(n - 1)] = servo.read(n, now);
        const int position = servo.position(now);
        if (between) between(action);
        if (drop && drop(action)) {
            sequence.missed(now);
            return;
        }
        if (action.kind == Kind::ReadSettings) sequence.settingsRead(values, now);
        if (action.kind == Kind::ReadLive) sequence.liveRead(checkup::liveValuesOf(values), now);
        if (action.kind == Kind::ReadPosition) sequence.positionRead(position, now);
    }

    std::vector<int> moves() const {
        std::vector<int> out;
        for (const auto& a : actions) {
            if (a.kind == checkup::Action::Kind::Move) out.push_back(a.position);
        }
        return out;
    }
};

}  // namespace kestrel::test
