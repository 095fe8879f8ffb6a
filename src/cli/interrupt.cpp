/*
 * Turns SIGINT and SIGTERM into one flag that a running command polls through interrupted(); once
 * set, the flag stays set.
 */
#include "cli/interrupt.h"

#include <csignal>

namespace kestrel::cli {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

// Only sets the flag, because little else is allowed inside a signal handler.
extern "C" void onInterrupt(int) { gInterrupted = 1; }

}  // namespace

void watchForInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() { return gInterrupted != 0; }

}  // namespace kestrel::cli
