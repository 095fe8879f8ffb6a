#pragma once
// Helpers for the log lines and texts the program writes. Formats are always
// compile-time fmt formats written in the code; texts from the strings table or from
// outside are only ever substituted into them, never used as formats themselves.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/services.h"

namespace kestrel::platform {

// Whether a line of `detail` is left out here, counted with the line it follows from
// (LeftOutWith below).
bool leftOutHere(LogDetail detail);

// Whether the log takes a line of the repeated `kind` now (logRepeated below); writes
// the note of what the kind left out before, when its second is over.
bool admitRepeated(const char* kind, LogDetail detail);

// Writes one line to the system log.
inline void logLine(const std::string& line) {
    if (!leftOutHere(LogDetail::Event)) services().log->write(line);
}

template <typename... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
    logLine(fmt::format(format, std::forward<Args>(args)...));
}

// The same for a line of a known kind (per frame, per byte, a problem), which the
// system log files at its own level.
inline void logLineAs(LogDetail detail, const std::string& line) {
    if (!leftOutHere(detail)) services().log->writeAs(line, detail);
}

template <typename... Args>
void logAs(LogDetail detail, fmt::format_string<Args...> format, Args&&... args) {
    logLineAs(detail, fmt::format(format, std::forward<Args>(args)...));
}

// A line of a kind that the serial line can make the program repeat without end,
// held to a few of the kind a second (log_repeats.h). The line is made only when it
// is written; true when it was.
template <typename... Args>
bool logRepeated(const char* kind, LogDetail detail, fmt::format_string<Args...> format, Args&&... args) {
    if (!admitRepeated(kind, detail)) return false;
    logLineAs(detail, fmt::format(format, std::forward<Args>(args)...));
    return true;
}

// While one lives, the lines this thread writes are left out with a line of `kind`
// that was itself left out, and counted with it: what a left-out line led to is left
// out too. Problems are still written. Without `leftOut` it does nothing.
class LeftOutWith {
public:
    LeftOutWith(const char* kind, bool leftOut);
    ~LeftOutWith();
    LeftOutWith(const LeftOutWith&) = delete;
    LeftOutWith& operator=(const LeftOutWith&) = delete;

private:
    const char* outer_;
    bool active_;
};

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
