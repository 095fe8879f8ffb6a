#pragma once
// The dial starts where the servo stands: when the read chain that a connection
// starts (the detection reply with one servo) has taken in its last item, the
// present position is read once, so the knob and the position field show it. Only
// after that chain, never inside it: the read chain's own frames stay as they are.
//
// The position reply puts "UpdateMotorValue" in the state word. While the word still
// holds the detection's "MotorInitOK" (on a fast line the whole chain can come in
// before the editor's next 10 ms tick), the read waits for the editor to take the
// word up, so that the editor's fields are enabled all the same.

#include <cstdint>

#include "protocol/function.h"

namespace kestrel::app {

class ConnectionPositionRead {
public:
    // Looks at one whole frame after the decoder has acted on it. `readItem` is the
    // item a read reply was taken as (see ReceivedBlock). Returns true when the
    // reply ended a connection's chain (the position read went out or waits).
    bool afterReply(const protocol::ReplyRecord& record, int readItem);

    // The port closed or went away: a chain that did not finish is forgotten.
    void portGone();

    // A connection's chain has started and its position has not yet been read.
    bool chainRunning() const { return chainRunning_ || waiting_; }

private:
    void sendWhenStateWordFree(std::uint64_t generation, int triesLeft);

    bool chainRunning_ = false;
    bool waiting_ = false;
    std::uint64_t generation_ = 0;  // a read that waits belongs to one chain
};

// The one instance, fed by the receive handler.
ConnectionPositionRead& connectionPositionRead();

}  // namespace kestrel::app
