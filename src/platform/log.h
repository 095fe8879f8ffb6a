#pragma once
// The system log: one line per event.

#include <string>

namespace kestrel::platform {

// What a line is about, so that the system log can file it at a fitting level and
// leave out the chattiest kinds. Every kind still reaches stderr.
enum class LogDetail {
    Event,    // something happened: a port found, opened, a reply decoded
    Problem,  // something went wrong: a port error, a file that cannot be read
    Frame,    // one line per frame sent or received
    Byte,     // one line per byte of a frame
};

class Log {
public:
    virtual ~Log() = default;
    virtual void write(const std::string& line) = 0;
    // A line of a known kind; logs that do not sort lines take it like any other.
    virtual void writeAs(const std::string& line, LogDetail) { write(line); }
};

}  // namespace kestrel::platform
