#pragma once
// kestrel-cli's command line: the global options, the command and its arguments.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::cli {

struct Invocation {
    std::optional<std::string> port;          // --port NAME|PATH
    std::vector<std::string> portFolders;     // --port-dir DIR (repeatable)
    std::chrono::milliseconds timeout{1000};  // --timeout MS: per answer
    std::chrono::milliseconds settle{5000};   // --settle MS: the MCU's start-up after the port opens
    bool json = false;                        // --json
    bool help = false;                        // --help
    bool version = false;                     // --version

    std::string command;
    std::vector<std::string> arguments;  // the command's own words, in order

    // Command options: only the commands that take them accept them.
    bool yes = false;                    // reset --yes
    bool dryRun = false;                 // restore --dry-run
    std::optional<double> rate;          // monitor --rate HZ
    std::optional<long> count;           // monitor --count N

    // checkup's options; the check-up's own rules judge the values.
    std::optional<std::pair<int, int>> range;  // --range A:B
    std::optional<int> steps;                  // --steps N
    std::optional<int> band;                   // --band N
    std::optional<double> settleTimeout;       // --settle-timeout SECONDS
    std::optional<double> hold;                // --hold SECONDS
    std::optional<std::string> jsonReport;     // checkup --json FILE (after the command)
    std::optional<std::string> htmlReport;     // --html FILE

    bool hasCheckupOptions() const {
        return range || steps || band || settleTimeout || hold || jsonReport || htmlReport;
    }
};

struct ParsedCommandLine {
    Invocation invocation;
    std::optional<std::string> error;  // what is wrong with the command line
};

// `args` without the program name. Options may stand before or after the command.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace kestrel::cli
