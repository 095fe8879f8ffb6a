#pragma once
// What the connection doctor says about one step of the path from the user to the
// servo: pass, warning or failure, what it saw, and what fixes it.

#include <optional>
#include <string>
#include <vector>

namespace kestrel::doctor {

enum class Mark { Pass, Warning, Failure };

// Where a failure lies on the path: in the set-up before the board (adapter, access,
// the programs around the port), or in one of the board's own steps. kestrel-cli
// gives each its exit status.
enum class Stage { Setup, Port, ServoCount, NoAnswer, ControllerError };

struct CheckResult {
    std::string id;     // "adapters", "access", ...: the same in every language
    std::string title;  // the check's name for the user
    Mark mark = Mark::Pass;
    std::string seen;   // what the check found
    std::string fix;    // the command or action that mends it; empty when none is needed
    Stage stage = Stage::Setup;
    // The check's figure, where it has one: the latency timer in ms, the servos
    // that answered, the reply time as a ratio to what the line needs.
    std::optional<double> measured;
};

struct DoctorReport {
    std::string port;    // the port's name; empty when none was chosen
    std::string device;  // its device
    std::vector<CheckResult> checks;
};

// Every check's id in the order the doctor runs them, the path from the user to the
// servo: adapters, access, udev rule, ModemManager, brltty, holders, latency, board,
// reply time.
const std::vector<std::string>& checkOrder();

// The name of the check `id` for the user.
std::string checkTitle(const std::string& id);

// The worst mark of the report (Pass when it is empty).
Mark worstMark(const DoctorReport& report);

}  // namespace kestrel::doctor
