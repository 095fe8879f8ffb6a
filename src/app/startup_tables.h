#pragma once
// The parameter key list and help table that the entry point builds and logs.

#include <string>

namespace kestrel::app {

// Builds `Key` and `Msg` and writes the start-up log lines.
void buildStartupTables();

// The help table entry as the log prints it: a list as "(\n    a,\n    b\n)", a text as it is.
std::string describeHelpEntry(const std::string& key);

}  // namespace kestrel::app
