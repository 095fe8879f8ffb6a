// kestrel-cli: set up and test servos from scripts and terminals, with no window.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/output.h"
#include "cli/session.h"
#include "cli/strings_setup.h"

#ifndef KESTREL_VERSION
// Stands in when the build defines no version.
#define KESTREL_VERSION "0"
#endif

using namespace kestrel::cli;

namespace {

// For errors found before a Session exists: they go to stderr as plain text, even with --json.
int usageError(const std::string& message) {
    std::fprintf(stderr, "kestrel-cli: %s\nTry kestrel-cli --help.\n", message.c_str());
    return static_cast<int>(ExitStatus::Usage);
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const Invocation& inv = parsed.invocation;
    // Help and version are answered before parsed.error is looked at, so --help still works on a
    // command line that is otherwise wrong. Neither creates a Session.
    if (inv.help) {
        if (inv.command.empty()) {
            std::fputs(usageText().c_str(), stdout);
            return 0;
        }
        const auto help = commandHelp(inv.command);
        if (!help) return usageError("unknown command \"" + inv.command + "\"");
        std::fputs(help->c_str(), stdout);
        return 0;
    }
    if (inv.version) {
        std::puts("kestrel-cli " KESTREL_VERSION);
        return 0;
    }
    if (parsed.error) return usageError(*parsed.error);
    if (inv.command.empty()) return usageError("no command given");
    // Looked up before the Session is made, so a mistyped command ends here with exit status 2.
    const CommandEntry* command = findCommand(inv.command);
    if (!command) return usageError("unknown command \"" + inv.command + "\"");

    installStringsTable();
    const Output output(inv.json);
    try {
        // Constructed inside the try, so that a CommandFailure thrown while it is set up is
        // reported like one from the command itself.
        Session session(inv, output);
        command->run(session);
        return 0;
    } catch (const CommandFailure& failure) {
        // The command has already printed its own account; reporting again would put a second JSON
        // object on stdout.
        if (failure.alreadyReported()) return static_cast<int>(failure.status());
        output.failure(inv.command, static_cast<int>(failure.status()), failure.what());
        if (failure.status() == ExitStatus::Usage) std::fputs("Try kestrel-cli --help.\n", stderr);
        return static_cast<int>(failure.status());
    }
}
