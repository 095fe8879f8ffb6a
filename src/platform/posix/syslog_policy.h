#pragma once
// Which log lines reach syslog(3), and at which priority. stderr always gets every
// line; syslog is shared with the whole system, so the per-byte lines stay out of it
// unless asked for.

#include <optional>
#include <string>

#include "platform/log.h"

namespace kestrel::platform {

enum class SyslogLevel {
    Frames,  // everything, each byte of each frame too
    Normal,  // everything but the per-byte lines (the default)
    Quiet,   // problems only
};

// "frames", "normal", "quiet"; nothing for any other text.
std::optional<SyslogLevel> parseSyslogLevel(const std::string& text);

// The level from --log when given, else from $KESTREL_LOG when it names one, else Normal.
SyslogLevel chooseSyslogLevel(const std::optional<std::string>& fromCommandLine, const char* fromEnvironment);

bool reachesSyslog(LogDetail detail, SyslogLevel level);

// The syslog priority a line of this kind is filed at (LOG_INFO, LOG_WARNING, LOG_DEBUG).
int syslogPriority(LogDetail detail);

}  // namespace kestrel::platform
