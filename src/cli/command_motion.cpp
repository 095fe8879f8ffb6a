// move, position, relax, reboot and reset.

#include <fmt/format.h>

#include <charconv>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "protocol/mcu_contract.h"

namespace kestrel::cli {

namespace {

// Gives a position within the protocol's limits or does not return. runMove() calls it before
// oneServo(), so a bad word is refused without touching the servo.
std::int32_t positionArgument(const Session& session) {
    expectArguments(session, 1, "a position: move POS (0 to 1023)");
    const std::string& text = session.invocation().arguments[0];
    int position = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), position);
    // The end check catches trailing text: "512x" parses as 512 but stops at the x and is refused.
    // from_chars also takes no leading blank or plus sign, and a number too large for int comes
    // back as an error.
    if (error != std::errc() || end != text.data() + text.size() || position < protocol::kMinPosition ||
        position > protocol::kMaxPosition) {
        fail(ExitStatus::Usage, fmt::format("the position must be a whole number from {} to {}, not \"{}\"",
                                            protocol::kMinPosition, protocol::kMaxPosition, text));
    }
    return position;
}

// Shared body of commands that take no words and return no data; `operation` is the client call
// that makes the difference. A failing operation throws past the two output lines, so `done` is
// printed only after it has returned.
void runSimple(Session& session, const char* command, const char* done, void (ServoClient::*operation)()) {
    rejectForeignOptions(session, false, false, false);
    expectArguments(session, 0, "");
    (session.oneServo().*operation)();
    session.output().line(done);
    session.output().result(command, nlohmann::ordered_json::object());
}

}  // namespace

// The output confirms the request, not the arrival: no position is read back here.
void runMove(Session& session) {
    rejectForeignOptions(session, false, false, false);
    const std::int32_t position = positionArgument(session);
    session.oneServo().move(position);
    session.output().line(fmt::format("moving to {}", position));
    session.output().result("move", {{"position", position}});
}

void runPosition(Session& session) {
    rejectForeignOptions(session, false, false, false);
    expectArguments(session, 0, "");
    const std::int32_t position = session.oneServo().readPosition();
    session.output().line(std::to_string(position));
    session.output().result("position", {{"position", position}});
}

// runSimple() fits only operations that need no confirmation, as it refuses --yes. That is why
// reset has its own function.
void runRelax(Session& session) { runSimple(session, "relax", "torque released", &ServoClient::relax); }

void runReboot(Session& session) { runSimple(session, "reboot", "servo rebooted", &ServoClient::reboot); }

void runReset(Session& session) {
    // Asked first, so that a plain "reset" gets this explanation before any other complaint and
    // before the servo is opened.
    if (!session.invocation().yes) {
        fail(ExitStatus::Usage, "reset brings back the factory settings of the servo, its ID included; "
                                "run it as reset --yes to go ahead");
    }
    // The first flag is true here because --yes is required; --dry-run and the monitor options are
    // still refused.
    rejectForeignOptions(session, true, false, false);
    expectArguments(session, 0, "");
    session.oneServo().factoryReset();
    session.output().line("servo reset to its factory settings");
    session.output().result("reset", nlohmann::ordered_json::object());
}

}  // namespace kestrel::cli
