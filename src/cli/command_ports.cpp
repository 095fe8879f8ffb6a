// ports and detect.

#include <fmt/format.h>

#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/port_choice.h"
#include "cli/servo_client.h"
#include "platform/text_format.h"
#include "protocol/mcu_contract.h"

namespace kestrel::cli {

using json = nlohmann::ordered_json;

// Builds the text lines and the JSON list side by side. A port without USB data has two
// tab-separated fields and "usb": null; one with USB data gets a third field and an object in
// place of the null.
void runPorts(Session& session) {
    rejectForeignOptions(session, false, false, false);
    expectArguments(session, 0, "");
    json list = json::array();
    for (const auto& port : usablePorts(session.invocation().portFolders)) {
        json entry = {{"name", port.entry.name}, {"path", port.entry.devicePath}, {"usb", nullptr}};
        std::string line = port.entry.name + "\t" + port.entry.devicePath;
        if (port.usb) {
            entry["usb"] = {{"vendorId", port.usb->vendorId},
                            {"productId", port.usb->productId},
                            {"manufacturer", port.usb->manufacturer},
                            {"product", port.usb->product}};
            line += "\t" + platform::serial::describeUsbDevice(*port.usb).english;
        }
        list.push_back(entry);
        session.output().line(line);
    }
    // Finding no port is not a failure: the note goes to stderr, stdout gets no port line, and the
    // command still ends normally. With --json the empty list says it already.
    if (list.empty() && !session.output().json()) std::fputs("kestrel-cli: no usable serial port found\n", stderr);
    session.output().result("ports", {{"ports", list}});
}

// Goes through servo() and not oneServo(), as a count other than one is a finding to be shown
// here.
void runDetect(Session& session) {
    rejectForeignOptions(session, false, false, false);
    expectArguments(session, 0, "");
    const int count = session.servo().detect();
    const auto problem = servoCountProblem(count);
    const std::string shown = count == protocol::kTwoOrMoreServos ? "more than one" : std::to_string(count);
    // `known` guards the use of problem->text below. servoCountProblem() must therefore give a
    // problem for both of these counts; a further special count added here needs one too.
    const bool known = count == protocol::kNoServo || count == protocol::kTwoOrMoreServos;
    session.output().line(known ? fmt::format("{}: {}", shown, problem->text) : shown);
    const json details = {{"servos", count}, {"moreThanOne", count >= protocol::kTwoOrMoreServos}};
    if (!problem) {
        session.output().result("detect", details);
        return;
    }
    // The count is printed and added to the details before the failure, so the caller sees what
    // was found as well as the error status.
    session.output().failure("detect", static_cast<int>(problem->status), problem->text, details);
    throw CommandFailure::reported(problem->status, problem->text);
}

}  // namespace kestrel::cli
