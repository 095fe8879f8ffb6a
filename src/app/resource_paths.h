#pragma once
// Where the program's resources (strings tables, images) are found at run time.

#include <optional>
#include <string>
#include <vector>

namespace kestrel::app {

// The first of: $KESTREL_RESOURCE_DIR, <exe>/../share/kestrel, the source tree's
// resources folder (for a program run from its build folder).
std::string resourceDir();

// The strings table folder for a forced language or, without one, the locale. A
// forced name that is no plain name, or has no table, is read as a locale name.
std::string chooseLanguage(const std::optional<std::string>& forced);

// The strings tables there are, by name ("en", "zh-Hant"), in order.
std::vector<std::string> stringsTables();

// Why `name` (given with --lang) cannot choose a strings table: it is neither a
// table's name nor a locale name whose language has a table ("zh_TW.UTF-8",
// "en_GB"). The reason names the tables there are. None when it can, and for
// "system", which forgets the choice.
std::optional<std::string> languageProblem(const std::string& name);

// Whether `name` can be a strings table's name: letters, digits, '-' and '_' only,
// so that no typed or remembered value can lead the lookup out of the strings folder.
bool isPlainLanguageName(const std::string& name);

}  // namespace kestrel::app
