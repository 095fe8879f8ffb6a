/*
 * Writes the repeat notes before writeOut(), so a log that holds lines back sends the notes out
 * too.
 */
#include "platform/log.h"

namespace kestrel::platform {

void Log::flush() {
    writeNotesDueBy(now());
    writeOut();
}

void Log::finish() {
    // The latest possible time makes every started second count as over.
    writeNotesDueBy(LogRepeats::Clock::time_point::max());
    writeOut();
}

void Log::writeNotesDueBy(LogRepeats::Clock::time_point time) {
    for (const auto& note : repeats_.settle(time)) writeAs(note.line, note.detail);
}

}  // namespace kestrel::platform
