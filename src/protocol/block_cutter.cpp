#include "protocol/block_cutter.h"

#include <algorithm>
#include <cstring>

#include "protocol/mcu_contract.h"
#include "protocol/reply_frame.h"

namespace kestrel::protocol {

platform::serial::StreamCutterFactory blockCutterFactory() {
    return [] { return std::make_unique<BlockCutter>(); };
}

std::vector<Block> BlockCutter::feed(const std::uint8_t* data, std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    std::vector<Block> blocks;
    cut(blocks, false);
    return blocks;
}

BlockCutter::Candidate BlockCutter::candidateAt(std::size_t at) const {
    if (pending_[at] != kFrameStart) return Candidate::NotAFrame;
    if (at + kFrameLengthIndex >= pending_.size()) return Candidate::Unfinished;
    const std::size_t length = pending_[at + kFrameLengthIndex];
    if (length < kMinFrameLength || length > kMaxFrameLength) return Candidate::NotAFrame;
    if (at + length > pending_.size()) return Candidate::Unfinished;
    return pending_[at + length - 1] == kFrameEnd ? Candidate::Whole : Candidate::NotAFrame;
}

void BlockCutter::cut(std::vector<Block>& blocks, bool idle) {
    // Each byte is judged once: noiseEnd_ only moves forward over what is noise.
    while (noiseEnd_ < pending_.size()) {
        if (pending_[noiseEnd_] != kFrameStart) {
            skipToStartByte();
            if (noiseEnd_ >= kMaxNoiseBlock) blocks.push_back(take(noiseEnd_));
            continue;
        }
        const Candidate candidate = candidateAt(noiseEnd_);
        if (candidate == Candidate::Unfinished && !idle) break;  // the rest of the frame is on its way
        if (candidate == Candidate::Whole) {
            const std::size_t length = pending_[noiseEnd_ + kFrameLengthIndex];
            if (noiseEnd_ > 0) blocks.push_back(take(noiseEnd_));
            blocks.push_back(take(length));
            continue;
        }
        ++noiseEnd_;
        if (noiseEnd_ >= kMaxNoiseBlock) blocks.push_back(take(noiseEnd_));
    }
}

void BlockCutter::skipToStartByte() {
    // A byte other than the start byte begins no frame, whatever follows it: the run up
    // to the next start byte (or to the noise block size) is noise in one step.
    const std::size_t limit = std::min(pending_.size(), kMaxNoiseBlock);
    const auto* from = pending_.data() + noiseEnd_;
    const auto* start = static_cast<const std::uint8_t*>(std::memchr(from, kFrameStart, limit - noiseEnd_));
    noiseEnd_ = start ? static_cast<std::size_t>(start - pending_.data()) : limit;
}

bool BlockCutter::isWholeFrame(const Block& block) const { return protocol::isWholeFrame(block); }

std::optional<std::chrono::milliseconds> BlockCutter::idleTimeout() const {
    if (pending_.empty()) return std::nullopt;
    return noiseEnd_ < pending_.size() ? kUnfinishedFrameIdle : kGarbageIdle;
}

std::size_t BlockCutter::bytesAwaited() const {
    // After a cut, what is not known to be noise is a frame still on its way.
    if (noiseEnd_ + kFrameLengthIndex >= pending_.size() || candidateAt(noiseEnd_) != Candidate::Unfinished) return 0;
    const std::size_t length = pending_[noiseEnd_ + kFrameLengthIndex];
    return length - (pending_.size() - noiseEnd_);
}

std::vector<Block> BlockCutter::flush() {
    std::vector<Block> blocks;
    cut(blocks, true);
    if (!pending_.empty()) blocks.push_back(take(pending_.size()));
    return blocks;
}

Block BlockCutter::take(std::size_t count) {
    Block block(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    noiseEnd_ = noiseEnd_ > count ? noiseEnd_ - count : 0;
    return block;
}

}  // namespace kestrel::protocol
