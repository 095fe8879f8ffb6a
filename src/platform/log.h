#pragma once
// The system log: one line per event.

#include <string>

#include "platform/log_detail.h"
#include "platform/log_repeats.h"

namespace kestrel::platform {

class Log {
public:
    virtual ~Log() = default;
    virtual void write(const std::string& line) = 0;
    // A line of a known kind; logs that do not sort lines take it like any other.
    virtual void writeAs(const std::string& line, LogDetail) { write(line); }

    // Writes the notes of repeats left out whose second is over, then the lines the
    // log holds back.
    void flush();
    // The same at the end of the program, with the notes of seconds not over yet.
    void finish();

    // What this log holds back of lines that repeat too often (log_repeats.h).
    LogRepeats& repeats() { return repeats_; }
    // The time its repeat limit goes by; a test's log can stand still.
    virtual LogRepeats::Clock::time_point now() const { return LogRepeats::Clock::now(); }

protected:
    // Writes out the lines the log holds back; a log that writes each line at once
    // has nothing to do.
    virtual void writeOut() {}

private:
    void writeNotesDueBy(LogRepeats::Clock::time_point time);

    LogRepeats repeats_;
};

}  // namespace kestrel::platform
