/*
 * Maps a command name to the function that runs it and holds the usage checks those functions
 * share. A caller looks the name up with findCommand() and runs the entry on its session. The
 * command then refuses foreign options and counts its words, through the two helpers at the end,
 * before it opens the servo.
 */
#include "cli/commands.h"

#include <fmt/format.h>

#include "cli/exit_status.h"

namespace kestrel::cli {

namespace {

// A command can be found only if it has a row here; declaring its function in the header is not
// enough.
constexpr CommandEntry kCommands[] = {
    {"ports", runPorts},       {"detect", runDetect},   {"read", runRead},       {"write", runWrite},
    {"set-id", runSetId},      {"move", runMove},       {"position", runPosition}, {"relax", runRelax},
    {"reboot", runReboot},     {"reset", runReset},     {"backup", runBackup},   {"restore", runRestore},
    {"monitor", runMonitor},   {"checkup", runCheckup}, {"doctor", runDoctor},
};

}  // namespace

// The name must match exactly, case included. The pointer leads into the constant table, so it
// stays valid and must not be freed.
const CommandEntry* findCommand(const std::string& name) {
    for (const auto& entry : kCommands) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

// `what` is used only for a count above zero, which is why commands without arguments pass an
// empty text.
void expectArguments(const Session& session, std::size_t count, const char* what) {
    const auto& inv = session.invocation();
    if (inv.arguments.size() == count) return;
    if (count == 0) fail(ExitStatus::Usage, fmt::format("{} takes no arguments", inv.command));
    fail(ExitStatus::Usage, fmt::format("{} takes {}", inv.command, what));
}

// A true flag means the command takes that option.
void rejectForeignOptions(const Session& session, bool yes, bool dryRun, bool monitorOptions) {
    const auto& inv = session.invocation();
    if (inv.yes && !yes) fail(ExitStatus::Usage, fmt::format("{} does not take --yes", inv.command));
    if (inv.dryRun && !dryRun) fail(ExitStatus::Usage, fmt::format("{} does not take --dry-run", inv.command));
    if ((inv.rate || inv.count) && !monitorOptions) {
        fail(ExitStatus::Usage, fmt::format("only monitor takes --rate and --count, not {}", inv.command));
    }
    // Goes by the command's name, not by a flag, so callers need not say anything about these
    // options.
    if (inv.hasCheckupOptions() && inv.command != "checkup") {
        fail(ExitStatus::Usage,
             fmt::format("only checkup takes --range, --steps, --band, --settle-timeout, --hold and --html, not {}",
                         inv.command));
    }
}

}  // namespace kestrel::cli
