#pragma once
// What the checks of one run share, each looked up once when a check first asks:
// the port, the user, udev's view of the device, the installed rules, the programs
// that take serial adapters, and the outcome of opening the line.

#include <optional>
#include <string>
#include <vector>

#include "doctor/board_line.h"
#include "doctor/doctor_system.h"
#include "doctor/group_database.h"
#include "doctor/port_target.h"
#include "doctor/udev_facts.h"
#include "platform/serial/port_holders.h"

namespace kestrel::doctor {

class Facts {
public:
    Facts(const DoctorSystem& system, PortChoice choice);

    const DoctorSystem& system() const { return system_; }
    const PortChoice& choice() const { return choice_; }
    // The port the checks look at, and its USB adapter; null when there is none.
    const PortTarget* target() const { return choice_.target ? &*choice_.target : nullptr; }
    const UsbAdapter* adapter() const { return target() && target()->adapter ? &*target()->adapter : nullptr; }

    const platform::system::Identity& identity();
    const GroupDatabase& groups() const { return groups_; }
    // udev's view of the port's device; none when udevadm cannot be run.
    const std::optional<UdevDevice>& udev();
    // Kestrel's udev rule as udev reads it; none when it is not installed.
    const std::optional<RulesFile>& kestrelRule();
    // brltty's rules files.
    const std::vector<RulesFile>& brlttyRules();
    bool brlttyInstalled();

    // Whether ModemManager runs: its name on the system bus, else its process; none
    // when neither can tell.
    std::optional<bool> modemManagerRunning();
    std::optional<platform::serial::PortHolder> runningProgram(const std::string& name) const;
    // Whether /proc shows every process (it hides them when mounted with hidepid).
    bool procShowsAll() const;
    std::string procFolder() const { return system_.files.where("/proc"); }

    // The adapter's latency timer in ms, from sysfs; none when it has none.
    std::optional<int> latencyTimer() const;
    // The timer as it was before the doctor opened the port.
    std::optional<int> latencyBeforeOpening;
    // What opening the line gave; none when it was not tried (no port).
    std::optional<BoardLine::OpenOutcome> opened;

private:
    const DoctorSystem& system_;
    PortChoice choice_;
    GroupDatabase groups_;
    std::optional<platform::system::Identity> identity_;
    std::optional<std::optional<UdevDevice>> udev_;
    std::optional<std::optional<RulesFile>> kestrelRule_;
    std::optional<std::vector<RulesFile>> brlttyRules_;
    std::optional<std::optional<bool>> modemManager_;
};

}  // namespace kestrel::doctor
