#pragma once
// Installs the real serial ports (port manager with hot-plug watching) and the
// desktop notification centre. Call it on the main thread once the QApplication
// exists.

#include <string>
#include <vector>

#include "app/command_line.h"

namespace kestrel::app {

// The port folders the program offers ports from: --port-dir, KESTREL_PORT_DIR and
// the runtime folder.
std::vector<std::string> portFolders(const CommandLine& options);

void installSerialAndNotificationServices(const CommandLine& options);

}  // namespace kestrel::app
