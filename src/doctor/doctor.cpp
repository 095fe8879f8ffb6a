/*
 * Runs the checks in a fixed order over one shared set of facts and collects their results in a
 * report. Six checks run before the port is opened; then the line is opened once for the latency
 * check and the board check, and closed at the end. A stop request is asked for between steps and
 * returns the report as it stands.
 */
#include "doctor/doctor.h"

#include "doctor/checks.h"
#include "doctor/facts.h"
#include "doctor/port_target.h"

namespace kestrel::doctor {

namespace {

class Run {
public:
    Run(const DoctorSystem& system, BoardLine& line, const DoctorOptions& options,
        const CheckedHook& checked)
        : facts_(system, choosePort(system, options.port, options.portName)),
          line_(line),
          options_(options),
          checked_(checked) {
        if (const auto* target = facts_.target()) {
            report_.port = target->name;
            report_.device = target->device;
        }
    }

    DoctorReport take() {
        using Check = CheckResult (*)(Facts&);
        for (Check check : {checkAdapters, checkAccess, checkUdevRule, checkModemManager, checkBrltty, checkHolders}) {
            if (stopped()) return report_;
            add(check(facts_));
        }
        // Last exit before the port is opened, so the early returns have no line to close.
        if (stopped()) return report_;
        openLine();
        add(checkLatency(facts_));
        if (!stopped()) {
            for (auto& result : checkBoard(facts_, line_, {options_.settle, options_.timeout, options_.cancelled})) {
                add(std::move(result));
            }
        }
        line_.close();
        return report_;
    }

private:
    bool stopped() const { return options_.cancelled && options_.cancelled(); }

    void add(CheckResult result) {
        report_.checks.push_back(std::move(result));
        if (checked_) checked_(report_);
    }

    // The latency check and the board share one opening of the port: boards that
    // restart when their port opens restart once.
    void openLine() {
        // Without a target nothing is opened, and facts_.opened stays empty to say so.
        if (!facts_.target()) return;
        // Must be read before open, since afterwards the earlier value can no longer be observed.
        facts_.latencyBeforeOpening = facts_.latencyTimer();
        facts_.opened = line_.open(facts_.target()->device);
    }

    Facts facts_;
    BoardLine& line_;
    // The options and hook are held by reference, so they must outlive the Run; runDoctor uses it
    // within a single expression.
    const DoctorOptions& options_;
    const CheckedHook& checked_;
    DoctorReport report_;
};

}  // namespace

DoctorReport runDoctor(const DoctorSystem& system, BoardLine& line, const DoctorOptions& options,
                       const CheckedHook& checked) {
    return Run(system, line, options, checked).take();
}

}  // namespace kestrel::doctor
