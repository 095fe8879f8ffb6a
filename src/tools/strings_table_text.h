#pragma once
// The converter's text work: splitting a list file into entries and pairing keys
// with values into the lines of a strings table.

#include <cstddef>
#include <string>
#include <vector>

namespace kestrel::tools {

// Splits at "\n", keeping empty pieces: a text that ends with a newline gives a
// last, empty entry, and a carriage return before a newline stays in its entry.
std::vector<std::string> splitAtNewlines(const std::string& text);

// Escapes the two characters that would end or break a quoted strings-table text:
// `"` becomes `\"` and `\` becomes `\\`. Everything else is kept as it is.
std::string escapeForStringsTable(const std::string& text);

struct StringsTableText {
    std::string text;
    std::size_t keysWithoutValue = 0;  // keys past the end of the value list
    std::size_t valuesWithoutKey = 0;  // values past the end of the key list, not written
};

// One line `"key"="value";` per key, in key order. A key with no value at its
// position (the value list is shorter) is paired with the empty text; values past
// the last key are left out and counted.
StringsTableText buildStringsTable(const std::vector<std::string>& keys, const std::vector<std::string>& values);

}  // namespace kestrel::tools
