#pragma once
// What a command runs with: its command line, where its results go, and the servo,
// whose port is opened the first time a command asks for it.

#include <memory>

#include "cli/cli_options.h"
#include "cli/output.h"
#include "cli/servo_client.h"
#include "cli/servo_link.h"

namespace kestrel::cli {

class Session {
public:
    Session(const Invocation& invocation, const Output& output) : invocation_(invocation), output_(output) {}

    const Invocation& invocation() const { return invocation_; }
    const Output& output() const { return output_; }

    // Opens the chosen port on first use.
    ServoClient& servo();
    // servo(), after making sure that exactly one servo answers.
    ServoClient& oneServo();

private:
    const Invocation& invocation_;
    const Output& output_;
    std::unique_ptr<ServoLink> link_;
    std::unique_ptr<ServoClient> client_;
};

}  // namespace kestrel::cli
