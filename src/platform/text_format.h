#pragma once
// Helpers for the log lines and texts the program writes. Formats are always
// compile-time fmt formats written in the code; texts from the strings table or from
// outside are only ever substituted into them, never used as formats themselves.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/services.h"

namespace kestrel::platform {

// Writes one line to the system log.
inline void logLine(const std::string& line) { services().log->write(line); }

template <typename... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
    logLine(fmt::format(format, std::forward<Args>(args)...));
}

// The same for a line of a known kind (per frame, per byte, a problem), which the
// system log files at its own level.
inline void logLineAs(LogDetail detail, const std::string& line) { services().log->writeAs(line, detail); }

template <typename... Args>
void logAs(LogDetail detail, fmt::format_string<Args...> format, Args&&... args) {
    logLineAs(detail, fmt::format(format, std::forward<Args>(args)...));
}

// The localized text for `key` (the key itself when the table has none).
inline std::string localized(const std::string& key) { return services().strings->localized(key); }

// A list written the way the system log prints an ordered list of texts:
// "(\n    a,\n    b\n)", and "(\n)" for an empty list.
std::string describeList(const std::vector<std::string>& items);

// Replaces the first "%@" in `text` by `value` (plain substitution; any other
// percent sign stays as it is). Without a "%@" the text comes back unchanged.
std::string substituteObject(const std::string& text, const std::string& value);

// Replaces the "%@" marks of `text` by `values`, the first mark by the first value and
// so on, in one pass: a value is copied as it stands and never searched for marks, so
// a value holding "%@" cannot take the place of a later one. Marks beyond the values
// stay as they are; values beyond the marks are left out.
std::string substituteObjects(const std::string& text, const std::vector<std::string>& values);

}  // namespace kestrel::platform
