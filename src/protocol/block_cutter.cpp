#include "protocol/block_cutter.h"

#include <algorithm>

#include "protocol/mcu_contract.h"

namespace kestrel::protocol {

platform::serial::StreamCutterFactory blockCutterFactory() {
    return [] { return std::make_unique<BlockCutter>(); };
}

std::vector<Block> BlockCutter::feed(const std::uint8_t* data, std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    std::vector<Block> blocks;
    while (auto block = cutNext()) blocks.push_back(std::move(*block));
    return blocks;
}

std::optional<Block> BlockCutter::cutNext() {
    if (pending_.empty()) return std::nullopt;

    // The position of the next start byte after the front one.
    const auto nextStart = [this] {
        const auto it = std::find(pending_.begin() + 1, pending_.end(), kFrameStart);
        return static_cast<std::size_t>(it - pending_.begin());
    };

    if (pending_.front() != kFrameStart) {
        const auto it = std::find(pending_.begin(), pending_.end(), kFrameStart);
        const auto garbage = static_cast<std::size_t>(it - pending_.begin());
        if (it != pending_.end()) return take(std::min(garbage, kMaxGarbageBlock));
        if (garbage >= kMaxGarbageBlock) return take(kMaxGarbageBlock);
        return std::nullopt;  // more garbage may follow; the idle flush hands it over
    }

    if (pending_.size() <= kFrameLengthIndex) return std::nullopt;
    const std::size_t length = pending_[kFrameLengthIndex];
    if (length < kMinFrameLength || length > kMaxFrameLength) return take(nextStart());
    if (pending_.size() < length) return std::nullopt;  // the rest of the frame is on its way
    if (pending_[length - 1] == kFrameEnd) return take(length);
    return take(nextStart());
}

std::optional<std::chrono::milliseconds> BlockCutter::idleTimeout() const {
    if (pending_.empty()) return std::nullopt;
    return pending_.front() == kFrameStart ? kUnfinishedFrameIdle : kGarbageIdle;
}

std::optional<Block> BlockCutter::flush() {
    if (pending_.empty()) return std::nullopt;
    return take(pending_.size());
}

Block BlockCutter::take(std::size_t count) {
    Block block(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    return block;
}

}  // namespace kestrel::protocol
