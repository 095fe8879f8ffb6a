#pragma once
// Where received blocks end. A USB adapter hands the bytes of the line over in
// transfers that need not match the MCU's frames: one frame may come in two reads,
// two frames in one. The receive handler judges every block by itself, so the reader
// cuts the byte stream into blocks of one frame each:
//
//   - a whole frame (start byte, length byte L, L bytes in all, the last one the end
//     byte) is a block as soon as its last byte is in;
//   - every other byte is noise: zeros, stray bytes, start bytes whose length cannot be
//     a frame's or whose frame has no end byte where the length says. Noise stays
//     together: it joins the noise in front of it, and the run goes out as one block
//     when a whole frame follows it or when the line has been idle for a while, the
//     way one read of it would have come. A run of 10,000 start bytes is therefore one
//     broken block (one restart of the read chain), not 10,000. A lone 0x00, the MCU's
//     not-connected notice, between frames or idle gaps stays a block by itself;
//   - a start byte whose frame can still be completed holds the line open longer,
//     because an adapter may hold the second half of a frame back for one latency
//     period; what waits then goes out as it is.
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
    // Idle time after which leftover noise goes out.
    static constexpr std::chrono::milliseconds kGarbageIdle{2};
    // Idle time after which an unfinished frame goes out as it is.
    static constexpr std::chrono::milliseconds kUnfinishedFrameIdle{50};
    // Noise never piles up beyond this: a noisy line that never goes idle still
    // yields blocks, and no block costs the handler more than this many bytes.
    static constexpr std::size_t kMaxNoiseBlock = 16 * 1024;

    // Takes in the bytes of one read; returns the blocks that are complete now.
    std::vector<Block> feed(const std::uint8_t* data, std::size_t size) override;

    // How long the line must stay idle before flush(); nothing when nothing waits.
    std::optional<std::chrono::milliseconds> idleTimeout() const override;

    std::size_t bytesAwaited() const override;

    // The line has been idle: frames that can no longer be completed count as noise,
    // whole frames behind them are still cut out, and the rest goes out as one block.
    std::vector<Block> flush() override;

    bool isWholeFrame(const Block& block) const override;

    bool empty() const { return pending_.empty(); }

private:
    enum class Candidate { NotAFrame, Whole, Unfinished };

    // What the bytes from `at` on make of a frame starting there.
    Candidate candidateAt(std::size_t at) const;
    // Moves noiseEnd_ over the noise and cuts off the blocks that are complete. With
    // `idle`, a frame still waiting for bytes is noise: none will come in time.
    void cut(std::vector<Block>& blocks, bool idle);
    // Moves noiseEnd_ from a byte that is not the start byte to the next one that is.
    void skipToStartByte();
    Block take(std::size_t count);

    Block pending_;
    // pending_[0, noiseEnd_) is known to be noise; from noiseEnd_ on it is not judged
    // yet, or is a frame that can still be completed.
    std::size_t noiseEnd_ = 0;
};

// The factory that serial ports are opened with: one cutter by the MCU's frame shape
// for each opening.
platform::serial::StreamCutterFactory blockCutterFactory();

}  // namespace kestrel::protocol
