#pragma once
// The strings table when the one beside the program is missing or unreadable: the
// English table is built into the program as a Qt resource, so the window never
// falls back to showing raw keys, and the user is told which file could not be read.

#include <memory>
#include <optional>
#include <string>

#include "platform/strings_table.h"

namespace kestrel::app {

// The text of the English Localizable.strings compiled into the program.
std::string builtInEnglishStrings();

struct LoadedStrings {
    std::shared_ptr<platform::StringsTable> table;
    // The file that could not be used, when the built-in table stands in for it.
    std::optional<std::string> unreadable;
};

// The table in `path`, or the built-in English one when that file is of no use.
LoadedStrings loadStringsTable(const std::string& path);

// Tells the user, in one modal alert, that `path` could not be read and English is
// shown instead. The alert's texts are fixed, not looked up: the table is the problem.
void reportUnreadableStrings(const std::string& path);

}  // namespace kestrel::app
