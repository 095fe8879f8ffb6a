#pragma once
// Kestrel's command line, parsed with QCommandLineParser before any window or display
// is touched, so that --help, --version and mistakes never need a screen.

#include <optional>
#include <string>
#include <vector>

namespace kestrel::app {

struct CommandLine {
    std::optional<std::string> language;  // --lang NAME: force a strings table ("en", "zh-Hant", "zh_TW")
    std::vector<std::string> portDirs;    // --port-dir DIR (repeatable): extra port folders
    bool simulate = false;                // --simulate: start the simulated servo
    std::optional<std::string> connect;   // --connect PORT: open PORT at start
    std::optional<std::string> logLevel;  // --log frames|normal|quiet: what reaches syslog
    bool help = false;                    // --help: print `usage` and stop
    bool version = false;                 // --version: print the version and stop
    std::optional<std::string> error;     // set when the command line is wrong
    std::string usage;                    // the --help text
};

// `args` is the whole argument vector, program name first. Qt's own window-system
// options (-platform NAME, -style NAME, ...) are accepted and left for Qt.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The one line --version prints: "kestrel 0.1.0".
std::string versionLine();

}  // namespace kestrel::app
