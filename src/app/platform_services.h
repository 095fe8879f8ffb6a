#pragma once
// Installs the real serial ports (port manager with hot-plug watching) and the
// desktop notification centre. Call it on the main thread once the QApplication
// exists.

#include "app/command_line.h"

namespace kestrel::app {

void installSerialAndNotificationServices(const CommandLine& options);

}  // namespace kestrel::app
