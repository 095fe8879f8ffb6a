#pragma once
// The system log gathers its lines and writes them together: this writes them out
// each time the Qt main loop has handled what was waiting and is about to sleep, so
// that a turn's lines reach stderr in one write and never wait longer than a turn.
// When the log's repeat limit holds a count of left-out lines for a second that is
// not over yet, the loop is woken once at its end, so the count is written on time
// even if nothing else happens.

namespace kestrel::platform {

// Call once the main thread's event dispatcher exists (after QApplication is made).
void flushLogBeforeEachWait();

}  // namespace kestrel::platform
