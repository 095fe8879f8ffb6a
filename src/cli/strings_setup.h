#pragma once
// The strings table the program's messages come from (the editor's own tables, so
// the CLI says what the window says).

namespace kestrel::cli {

// Installs the table of the locale's language (English when there is none for it).
void installStringsTable();

}  // namespace kestrel::cli
