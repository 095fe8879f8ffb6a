#pragma once
// The Localizable.strings format: lines of `"key" = "value";`, with /* */ and //
// comments and the escapes \" \\ \n \t inside quotes; the text is UTF-8.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/strings_table.h"

namespace kestrel::platform {

struct StringsParseProblem {
    int line;             // 1-based line where the bad entry starts
    std::string message;  // what was wrong
};

struct StringsParseResult {
    std::map<std::string, std::string> entries;
    std::vector<StringsParseProblem> problems;
};

// Parses the whole text. A malformed entry is reported and skipped: parsing goes on
// at the next line, so every well-formed entry of the file is kept.
StringsParseResult parseStringsText(const std::string& text);

// The table of one language. Problems in the file are written to the system log
// with the file's path and line.
class FileStringsTable : public StringsTable {
public:
    FileStringsTable() = default;
    explicit FileStringsTable(std::map<std::string, std::string> entries)
        : entries_(std::move(entries)) {}

    // Loads `path`; a file that cannot be read logs one line and gives an empty table.
    static FileStringsTable load(const std::string& path);

    // Loads `path`, or nothing when it is of no use: it cannot be opened or read, or
    // not one entry could be taken from it (each reason is logged with the path).
    static std::optional<FileStringsTable> read(const std::string& path);

    std::string localized(const std::string& key) const override;
    const std::map<std::string, std::string>& entries() const { return entries_; }

private:
    std::map<std::string, std::string> entries_;
};

// The language folder to use ("en", "zh-Hant") for a locale name such as
// "zh_TW.UTF-8" or "en_GB"; unknown locales fall back to "en".
std::string languageForLocale(const std::string& locale);

// The locale of the process environment (LC_ALL, LC_MESSAGES, LANG, in that order).
std::string environmentLocale();

// The path of the strings file of `language` under `resourceDir`.
std::string stringsPath(const std::string& resourceDir, const std::string& language);

}  // namespace kestrel::platform
