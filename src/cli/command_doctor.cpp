// doctor: the connection doctor on the command line, a line per check as it is done.

#include <unistd.h>

#include <filesystem>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/port_choice.h"
#include "cli/strings_setup.h"
#include "doctor/doctor.h"
#include "doctor/report_text.h"
#include "doctor/serial_board_line.h"
#include "platform/system/program_runner.h"
#include "platform/system/system_bus.h"
#include "platform/system/user_access.h"

namespace kestrel::cli {

namespace {

// A device path from the working folder, as the other commands open it; a name as it is.
std::optional<std::string> givenPort(const std::optional<std::string>& port) {
    if (!port || port->find('/') == std::string::npos) return port;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(*port, error);
    return error ? *port : absolute.lexically_normal().string();
}

// The doctor's exit status: 0 when every check passed, 1 with a warning, 3 with a
// failure before the board, and for a failure of the board's steps what the other
// commands give for it (3 the port, 4 the servo count, 5 no answer, 1 an error reply).
ExitStatus doctorExitStatus(const doctor::DoctorReport& report) {
    using doctor::Mark;
    using doctor::Stage;
    // The checks run from the user to the servo: the first failure is the one nearest
    // the user, a set-up failure before any of the board's.
    for (const auto& check : report.checks) {
        if (check.mark != Mark::Failure) continue;
        switch (check.stage) {
            case Stage::Setup:
            case Stage::Port: return ExitStatus::PortError;
            case Stage::ServoCount: return ExitStatus::ServoCount;
            case Stage::NoAnswer: return ExitStatus::Timeout;
            case Stage::ControllerError: return ExitStatus::ServoError;
        }
    }
    return doctor::worstMark(report) == Mark::Warning ? ExitStatus::Warning : ExitStatus::Done;
}

}  // namespace

void runDoctor(Session& session) {
    rejectForeignOptions(session, false, false, false);
    expectArguments(session, 0, "");
    const Invocation& inv = session.invocation();
    const Output& output = session.output();

    platform::system::PosixUserAccess access;
    platform::system::PosixProgramRunner programs;
    platform::system::DbusSendSystemBus bus(programs);
    const doctor::DoctorSystem system{platform::system::FileTree("/"), access, programs, bus,
                                      portFolders(inv.portFolders), ::getpid(), doctor::ruleCopyIn(resourceFolder())};
    doctor::SerialBoardLine line;
    watchForInterrupt();
    const doctor::DoctorOptions options{givenPort(inv.port), std::nullopt, inv.settle, inv.timeout,
                                        [] { return interrupted(); }};
    const auto report = doctor::runDoctor(system, line, options, [&](const doctor::DoctorReport& soFar) {
        if (soFar.checks.size() == 1) output.line(doctor::headingLine(soFar));
        std::string text = doctor::checkText(soFar.checks.back());
        text.pop_back();  // the output adds the line end
        output.line(text);
    });
    const ExitStatus status = interrupted() ? ExitStatus::Cancelled : doctorExitStatus(report);
    output.line(doctor::summaryLine(report));
    // With --json: one object with every check; "ok" says whether all passed.
    nlohmann::ordered_json details = doctor::reportJson(report);
    details["ok"] = status == ExitStatus::Done;
    details["status"] = static_cast<int>(status);
    output.result("doctor", details);
    if (status != ExitStatus::Done) throw CommandFailure::reported(status, doctor::summaryLine(report));
}

}  // namespace kestrel::cli
