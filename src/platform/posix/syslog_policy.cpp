/*
 * Turns a level's name into a SyslogLevel, then decides from that level which kinds of log line
 * are let through and at which priority each kind is filed. The level comes from the command line
 * or the environment, and the functions keep no state between calls.
 */
#include "platform/posix/syslog_policy.h"

#include <syslog.h>

namespace kestrel::platform {

std::optional<SyslogLevel> parseSyslogLevel(const std::string& text) {
    if (text == "frames") return SyslogLevel::Frames;
    if (text == "normal") return SyslogLevel::Normal;
    if (text == "quiet") return SyslogLevel::Quiet;
    return std::nullopt;
}

SyslogLevel chooseSyslogLevel(const std::optional<std::string>& fromCommandLine, const char* fromEnvironment) {
    if (fromCommandLine) {
        // A text that names no level falls through to the next source: "loud" here with "quiet" in
        // the environment gives Quiet.
        if (auto level = parseSyslogLevel(*fromCommandLine)) return *level;
    }
    if (fromEnvironment) {
        if (auto level = parseSyslogLevel(fromEnvironment)) return *level;
    }
    return SyslogLevel::Normal;
}

bool reachesSyslog(LogDetail detail, SyslogLevel level) {
    switch (level) {
        case SyslogLevel::Frames:
            return true;
        case SyslogLevel::Normal:
            return detail != LogDetail::Byte;
        case SyslogLevel::Quiet:
            return detail == LogDetail::Problem;
    }
    return true;
}

int syslogPriority(LogDetail detail) {
    switch (detail) {
        case LogDetail::Event:
            return LOG_INFO;
        case LogDetail::Problem:
            return LOG_WARNING;
        case LogDetail::Frame:
        case LogDetail::Byte:
            return LOG_DEBUG;
    }
    return LOG_DEBUG;
}

}  // namespace kestrel::platform
