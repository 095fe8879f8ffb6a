#pragma once
// Ctrl+C (SIGINT) and SIGTERM during a command that runs until interrupted: the
// command finishes the step it is in and ends normally.

namespace kestrel::cli {

// Installs the handlers; from then on interrupted() says whether a signal came.
void watchForInterrupt();
bool interrupted();

}  // namespace kestrel::cli
