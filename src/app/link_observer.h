#pragma once
// Watching the serial link without changing it: the application controller tells
// every registered observer about each frame it writes, each block it receives and
// what happens to its port. The packet log and the live monitor listen here.
// Everything runs on the main thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrel::app {

// One received block, with what the receive handler made of it.
struct ReceivedBlock {
    const std::vector<std::uint8_t>& bytes;
    bool handled = false;     // replies were being taken (the connection was not cancelled)
    bool wholeFrame = false;  // one whole frame (it went to the decoder when handled)
    // For a read reply that the decoder took in: the item it was taken as (1..20);
    // 0 for a read reply that matched nothing, -1 when it was dropped (a dial drag)
    // or the block is no read reply.
    int readItem = -1;
    // The reply ended a connection's read chain: the position read goes out now or
    // as soon as the editor has taken up the state word (known in blockTakenIn).
    bool endedConnectionChain = false;
};

class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    virtual void portOpened(const std::string& /*name*/) {}
    virtual void portClosed(const std::string& /*name*/) {}
    virtual void portRemoved(const std::string& /*name*/) {}
    // The frame part of a command block (its first L bytes), as it goes to the line.
    virtual void frameSent(const std::vector<std::uint8_t>& /*frame*/, bool /*portOpen*/) {}
    // A block as it arrives, before the receive handler acts on it (so that the
    // frames its reply sends on come after it).
    virtual void blockReceived(const ReceivedBlock& /*block*/) {}
    // The same block once the receive handler has acted on it.
    virtual void blockTakenIn(const ReceivedBlock& /*block*/) {}
    // Bytes the serial reader threw away as noise before they became blocks.
    virtual void noiseDropped(std::size_t /*bytes*/) {}
};

// Observers are not owned; one removes itself before it goes away.
void addLinkObserver(LinkObserver* observer);
void removeLinkObserver(LinkObserver* observer);

// Tells each observer, in the order they were added.
void notifyLinkObservers(const std::function<void(LinkObserver&)>& tell);

}  // namespace kestrel::app
