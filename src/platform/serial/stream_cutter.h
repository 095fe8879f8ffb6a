#pragma once
// How a reader thread cuts the received byte stream into the blocks that the receive
// handler judges one by one. The serial layer knows nothing of the frames on the line:
// whoever opens a port hands it a cutter that does (protocol/block_cutter.h), and the
// reader only feeds it, asks how long to wait and flushes it when the line is idle.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel::platform::serial {

using Block = std::vector<std::uint8_t>;

class StreamCutter {
public:
    virtual ~StreamCutter() = default;

    // Takes in the bytes of one read; returns the blocks that are complete now.
    virtual std::vector<Block> feed(const std::uint8_t* data, std::size_t size) = 0;

    // How long the line must stay idle before flush(); nothing when nothing waits.
    virtual std::optional<std::chrono::milliseconds> idleTimeout() const = 0;

    // How many more bytes the frame that has begun needs before it is whole: 0 when no
    // frame has begun or its length is not in yet. Those bytes cannot come before the
    // line has carried them, so the reader need not wake for each one.
    virtual std::size_t bytesAwaited() const { return 0; }

    // Whether `block` (one this cutter handed on) is one whole frame. Anything else is
    // line noise, which a full inbox drops first.
    virtual bool isWholeFrame(const Block& block) const = 0;

    // The line has been idle: everything that waits goes out, as few blocks as the
    // cutting rules allow (nothing if nothing waits).
    virtual std::vector<Block> flush() = 0;
};

// Makes a fresh cutter for each opening of a port.
using StreamCutterFactory = std::function<std::unique_ptr<StreamCutter>()>;

}  // namespace kestrel::platform::serial
