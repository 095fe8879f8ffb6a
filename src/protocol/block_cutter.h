#pragma once
// Where received blocks end. A USB adapter hands the bytes of the line over in
// transfers that need not match the MCU's frames: one frame may come in two reads,
// two frames in one. The receive handler judges every block by itself, so the reader
// cuts the byte stream into blocks of one frame each:
//
//   - a whole frame (start byte, length byte L, L bytes in all, the last one the end
//     byte) is a block as soon as its last byte is in;
//   - bytes in front of a start byte that cannot begin a frame (zeros, noise) are a
//     block of their own, cut off where the next start byte stands; a lone 0x00, the
//     MCU's not-connected notice, therefore stays a block by itself;
//   - a start byte whose frame turns out broken (a length outside what a frame can
//     have, or no end byte where the length says) is cut off with what follows it up to the
//     next start byte, so a good frame behind it is not lost;
//   - whatever is left over goes out as one block once the line has been idle for a
//     while (garbage quickly, an unfinished frame after a longer wait, because an
//     adapter may hold the second half of a frame back for one latency period).
//
// Broken frames still reach the handler, which restarts the read chain. The cutter is
// plain data handling with no clock of its own: the reader asks it how long to wait.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/serial/stream_cutter.h"

namespace kestrel::protocol {

using platform::serial::Block;

class BlockCutter : public platform::serial::StreamCutter {
public:
    // Idle time after which leftover garbage goes out.
    static constexpr std::chrono::milliseconds kGarbageIdle{2};
    // Idle time after which an unfinished frame goes out as it is.
    static constexpr std::chrono::milliseconds kUnfinishedFrameIdle{50};
    // Garbage never piles up beyond this: a noisy line that never goes idle still
    // yields blocks.
    static constexpr std::size_t kMaxGarbageBlock = 256;

    // Takes in the bytes of one read; returns the blocks that are complete now.
    std::vector<Block> feed(const std::uint8_t* data, std::size_t size) override;

    // How long the line must stay idle before flush(); nothing when nothing waits.
    std::optional<std::chrono::milliseconds> idleTimeout() const override;

    // The line has been idle: everything that waits, as one block (nothing if empty).
    std::optional<Block> flush() override;

    bool empty() const { return pending_.empty(); }

private:
    // Cuts the next block off the front of pending_, if one is complete.
    std::optional<Block> cutNext();
    Block take(std::size_t count);

    Block pending_;
};

// The factory that serial ports are opened with: one cutter by the MCU's frame shape
// for each opening.
platform::serial::StreamCutterFactory blockCutterFactory();

}  // namespace kestrel::protocol
