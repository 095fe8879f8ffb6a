#pragma once
// When the live monitor may put a poll on the line. A poll only goes while a servo is
// found and the line is otherwise idle: the user's commands and the program's own
// flows (a connection's read chain, the write burst) always go first.

namespace kestrel::monitor {

struct LineConditions {
    bool servoFound = false;          // one servo detected on an open port
    bool chainRunning = false;        // a read chain from item 1 is under way
    bool burstRunning = false;        // the write burst or its acknowledgements
    bool dragging = false;            // the dial is pressed and dragged
    bool typingPosition = false;      // the user is typing in the position field
    bool alertOpen = false;           // a modal alert is up
    bool confirmationOpen = false;    // the reboot/reset confirmation is shown
    bool userCommandPending = false;  // a user's frame went out a moment ago
    bool stateWordPending = false;    // a request waits in the state word for the editor
    bool lineHeld = false;            // a check-up has the line to itself
    bool pollOutstanding = false;     // the last poll has not been answered
    bool pollTimedOut = false;        // ... and its time-out has passed
};

struct PollDecision {
    bool missed = false;  // the outstanding poll is given up and counted as missed
    bool send = false;    // a new poll goes now
    bool operator==(const PollDecision&) const = default;
};

PollDecision decidePoll(const LineConditions& line);

}  // namespace kestrel::monitor
