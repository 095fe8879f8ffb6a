#pragma once
// kestrel-cli's help: `--help` lists every command and option, `COMMAND --help` tells
// about one command.

#include <optional>
#include <string>

namespace kestrel::cli {

// The whole help: every command, option and item, and the exit statuses.
std::string usageText();

// The help of `command` alone, or nothing for a command that does not exist.
std::optional<std::string> commandHelp(const std::string& command);

}  // namespace kestrel::cli
