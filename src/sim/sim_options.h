#pragma once
// kestrel-sim's command line.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/servo_model.h"

namespace kestrel::sim {

struct SimOptions {
    std::string link;            // where the port appears (a link to the pseudo-terminal)
    int servos = 1;              // servos on the simulated bus: 0, 1, or 2 (two or more)
    bool wireTime = false;       // pace both directions as a 115200 baud line would
    bool split = false;          // send every reply in two writes with a short gap
    std::set<int> errorItems;    // reads of these items fail with an error reply
    bool notConnected = false;   // answer with the single 0x00 byte: no servo connected
    std::optional<double> unplugAfter;  // seconds until the port is pulled
    ServoFaults faults;                 // --fault: what is wrong with the servo
};

struct ParsedOptions {
    SimOptions options;
    std::optional<std::string> error;  // set when the command line is wrong
    bool help = false;
    bool version = false;
};

// `runtimeDir` is $XDG_RUNTIME_DIR (may be null): the default link lives below it.
ParsedOptions parseSimOptions(const std::vector<std::string>& args, const char* runtimeDir);

extern const char* const kSimUsage;

}  // namespace kestrel::sim
