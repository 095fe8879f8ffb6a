#pragma once
// The commands of kestrel-cli. Each runs on a session, prints its result and fails
// (exit_status.h) when it cannot do its work.

#include <string>

#include "cli/session.h"

namespace kestrel::cli {

struct CommandEntry {
    const char* name;
    void (*run)(Session&);
};

// The command called `name`, or nullptr.
const CommandEntry* findCommand(const std::string& name);

void runPorts(Session& session);
void runDetect(Session& session);
void runRead(Session& session);
void runWrite(Session& session);
void runSetId(Session& session);
void runMove(Session& session);
void runPosition(Session& session);
void runRelax(Session& session);
void runReboot(Session& session);
void runReset(Session& session);
void runBackup(Session& session);
void runRestore(Session& session);
void runMonitor(Session& session);
void runCheckup(Session& session);
void runDoctor(Session& session);

// Fails with Usage unless the command got exactly `count` words (`what` names them).
void expectArguments(const Session& session, std::size_t count, const char* what);
// Fails with Usage when an option was given that `command` does not take.
void rejectForeignOptions(const Session& session, bool yes, bool dryRun, bool monitorOptions);

}  // namespace kestrel::cli
