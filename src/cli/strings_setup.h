#pragma once
// The strings table the program's messages come from (the editor's own tables, so
// the CLI says what the window says).

#include <string>

namespace kestrel::cli {

// Installs the table of the locale's language (English when there is none for it).
void installStringsTable();

// The folder of the program's resources (strings tables, the udev rule).
std::string resourceFolder();

}  // namespace kestrel::cli
