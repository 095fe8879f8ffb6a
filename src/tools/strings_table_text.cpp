/*
 * Turns list text into entries and entries into table lines. Keys and values are paired purely by
 * position, so an empty piece kept by the split holds its place and the later pairs stay aligned.
 */
#include "tools/strings_table_text.h"

#include <algorithm>

namespace kestrel::tools {

std::vector<std::string> splitAtNewlines(const std::string& text) {
    std::vector<std::string> pieces;
    pieces.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // What follows the last newline, or the whole text when there is none; an empty text thus
    // gives one empty entry.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string escapeForStringsTable(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

StringsTableText buildStringsTable(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
    StringsTableText table;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const bool hasValue = i < values.size();
        if (!hasValue) ++table.keysWithoutValue;
        table.text += '"' + escapeForStringsTable(keys[i]) + "\"=\"" +
                      escapeForStringsTable(hasValue ? values[i] : std::string()) + "\";\n";
    }
    // The sizes are unsigned, so subtracting without this check would wrap to a huge count when
    // values are fewer.
    if (values.size() > keys.size()) table.valuesWithoutKey = values.size() - keys.size();
    return table;
}

}  // namespace kestrel::tools
