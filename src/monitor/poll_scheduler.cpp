/*
 * Weighs one snapshot of the line and keeps nothing between calls, so the same conditions give the
 * same decision.
 */
#include "monitor/poll_scheduler.h"

namespace kestrel::monitor {

PollDecision decidePoll(const LineConditions& line) {
    PollDecision decision;
    decision.missed = line.pollOutstanding && line.pollTimedOut;
    // A timed-out poll stops blocking, so missed and send can both be true.
    const bool stillWaiting = line.pollOutstanding && !line.pollTimedOut;
    const bool lineBusy = line.chainRunning || line.burstRunning || line.dragging || line.typingPosition ||
                          line.alertOpen || line.confirmationOpen || line.userCommandPending ||
                          line.stateWordPending || line.lineHeld;
    decision.send = line.servoFound && !lineBusy && !stillWaiting;
    return decision;
}

}  // namespace kestrel::monitor
