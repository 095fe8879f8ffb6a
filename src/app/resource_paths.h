#pragma once
// Where the program's resources (strings tables, images) are found at run time.

#include <optional>
#include <string>

namespace kestrel::app {

// The first of: $KESTREL_RESOURCE_DIR, <exe>/../share/kestrel, the source tree's
// resources folder (for a program run from its build folder).
std::string resourceDir();

// The strings table folder for a forced language or, without one, the locale.
std::string chooseLanguage(const std::optional<std::string>& forced);

}  // namespace kestrel::app
