/*
 * Counts the lines of each kind in a window that opens with the kind's first line and lasts one
 * second. admit() decides on a single line, while settle() closes every window that is over; both
 * hand their notes back for the caller to write, so no line is written while the lock is held.
 * nextNoteDue() tells a caller when settle() will next have a note to give.
 */
#include "platform/log_repeats.h"

#include <fmt/format.h>

namespace kestrel::platform {

bool LogRepeats::admit(std::string_view name, LogDetail detail, Clock::time_point now, std::vector<Note>& notes) {
    std::lock_guard guard(lock_);
    auto it = kinds_.find(name);
    if (it == kinds_.end()) it = kinds_.emplace(std::string(name), Kind{}).first;
    Kind& kind = it->second;
    endSecondIfOver(it->first, kind, now, notes);
    kind.detail = detail;
    if (!kind.secondStarted) kind.secondStarted = now;
    // Of eight lines in one second, five return true and three raise leftOut to 3; the next line
    // after that second brings the note for 3.
    if (kind.written < kPerSecond) {
        ++kind.written;
        return true;
    }
    ++kind.leftOut;
    return false;
}

void LogRepeats::ledTo(std::string_view name) {
    std::lock_guard guard(lock_);
    if (auto it = kinds_.find(name); it != kinds_.end()) ++it->second.ledTo;
}

std::vector<LogRepeats::Note> LogRepeats::settle(Clock::time_point now) {
    std::lock_guard guard(lock_);
    std::vector<Note> notes;
    for (auto& [name, kind] : kinds_) endSecondIfOver(name, kind, now, notes);
    return notes;
}

std::optional<LogRepeats::Clock::time_point> LogRepeats::nextNoteDue() const {
    std::lock_guard guard(lock_);
    std::optional<Clock::time_point> due;
    for (const auto& [name, kind] : kinds_) {
        if (kind.leftOut == 0) continue;
        // A kind with leftOut above 0 has its start set, since admit() sets it first and both are
        // reset together.
        const auto end = *kind.secondStarted + kSecond;
        if (!due || end < *due) due = end;
    }
    return due;
}

void LogRepeats::endSecondIfOver(const std::string& name, Kind& kind, Clock::time_point now, std::vector<Note>& notes) {
    if (!kind.secondStarted || now < *kind.secondStarted + kSecond) return;
    if (kind.leftOut > 0) {
        const auto lines = [](std::size_t n) { return n == 1 ? "line" : "lines"; };
        std::string line = fmt::format("{} more \"{}\" {} left out, over {} a second", kind.leftOut, name,
                                       lines(kind.leftOut), kPerSecond);
        if (kind.ledTo > 0) line += fmt::format(", and {} {} they led to", kind.ledTo, lines(kind.ledTo));
        notes.push_back({std::move(line), kind.detail});
    }
    // Resets quiet seconds too, so the next line opens a window at its own time.
    kind = Kind{};
}

}  // namespace kestrel::platform
