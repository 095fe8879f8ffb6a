#pragma once
// Kestrel's own command-line options. Anything it does not know is left for Qt.

#include <optional>
#include <string>
#include <vector>

namespace kestrel::app {

struct CommandLine {
    std::optional<std::string> language;  // --lang NAME: force a strings table ("en", "zh-Hant", "zh_TW")
    std::vector<std::string> portDirs;    // --port-dir DIR (repeatable): extra port folders
    bool simulate = false;                // --simulate: start the simulated servo
    std::optional<std::string> error;     // set when an option is malformed
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace kestrel::app
