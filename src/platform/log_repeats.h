#pragma once
// Some log lines come as often as the serial line makes them: one for each broken
// block, each reply that cannot be used, each time received bytes had to be dropped.
// A noisy line makes thousands of those a second, and written each they would fill
// the disk. Such lines are logged through a repeat limit (logRepeated() in
// text_format.h): of each kind, the first few of a second are written and the rest
// are counted; once that second is over, one line says how many were left out. It
// is written before the next line of the kind, or at the log's next flush, whichever
// comes first. The lines that a left-out line leads to (the read that a broken block
// starts again) can be left out with it, and are counted beside it.
//
// A line of its kind a second or two apart, as on a working line, is never held back.
// This holds only counts; the log it belongs to writes what it answers.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_detail.h"

namespace kestrel::platform {

class LogRepeats {
public:
    using Clock = std::chrono::steady_clock;
    // Lines of one kind written in a second; the rest of that second are counted.
    static constexpr std::size_t kPerSecond = 5;
    static constexpr Clock::duration kSecond = std::chrono::seconds(1);

    // A line that says how many lines of a kind were left out.
    struct Note {
        std::string line;
        LogDetail detail;
    };

    // Whether a line of `kind` (filed at `detail`) may be written at `now`. Before
    // the answer, the note of the kind's last second goes to `notes` when that
    // second is over and it left lines out.
    bool admit(std::string_view kind, LogDetail detail, Clock::time_point now, std::vector<Note>& notes);

    // A line that a left-out line of `kind` led to was left out with it.
    void ledTo(std::string_view kind);

    // The notes of every second that is over by `now` and left lines out.
    std::vector<Note> settle(Clock::time_point now);

    // When the earliest note still waiting falls due; nothing when none waits.
    std::optional<Clock::time_point> nextNoteDue() const;

private:
    struct Kind {
        LogDetail detail = LogDetail::Event;
        std::optional<Clock::time_point> secondStarted;  // none: no line of the kind lately
        std::size_t written = 0;
        std::size_t leftOut = 0;
        std::size_t ledTo = 0;
    };

    // Ends the kind's second when it is over by `now`, with its note if it left lines out.
    static void endSecondIfOver(const std::string& name, Kind& kind, Clock::time_point now, std::vector<Note>& notes);

    mutable std::mutex lock_;  // reader threads may log too
    std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace kestrel::platform
