#pragma once
// The connection doctor: one run over the whole path from the user to the servo,
// each step checked in turn and reported as soon as it is done (checks.h). Plain
// C++ on the system interfaces and a board line, so that kestrel-cli, the window
// and the tests run the same checks.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "doctor/board_line.h"
#include "doctor/check_result.h"
#include "doctor/doctor_system.h"

namespace kestrel::doctor {

struct DoctorOptions {
    std::optional<std::string> port;      // a port name or a device path; none: the one usable port
    std::optional<std::string> portName;  // the name to show for a device path
    std::chrono::milliseconds settle{5000};
    std::chrono::milliseconds timeout{1000};
    // Asked between the checks and while the board is awaited: true stops the run.
    std::function<bool()> cancelled;
};

// `checked` hears the report so far after each check (its last entry is the check
// just done).
using CheckedHook = std::function<void(const DoctorReport& soFar)>;
DoctorReport runDoctor(const DoctorSystem& system, BoardLine& line, const DoctorOptions& options,
                       const CheckedHook& checked = {});

}  // namespace kestrel::doctor
