/*
 * Cuts a byte stream into frames, keeping unfinished input between calls. Bytes enter pending_ and
 * leave from its front as padding, as a whole frame, or one at a time into skipping_, which
 * gathers neighbouring stray bytes into one run for the log.
 */
#include "sim/command_reader.h"

#include "protocol/mcu_contract.h"

namespace kestrel::sim {

namespace {
using protocol::kFrameEnd;
using protocol::kFrameStart;

// The commands are 4 to 7 bytes long; a little room either side keeps unknown
// commands of another length readable, so that they get an error reply.
constexpr std::size_t kShortestCommand = 4;
constexpr std::size_t kLongestCommand = protocol::kMaxFrameLength;
}  // namespace

ReadResult CommandReader::feed(const std::uint8_t* data, std::size_t size) {
    ReadResult result;
    pending_.insert(pending_.end(), data, data + size);
    while (!pending_.empty()) {
        const std::uint8_t front = pending_.front();
        if (front == 0x00) {
            endSkippedRun(result);
            pending_.erase(pending_.begin());  // padding behind a frame
            continue;
        }
        if (front != kFrameStart) {
            skipOne();
            continue;
        }
        // The length byte, or below the rest of the frame, has yet to come; the bytes stay in
        // pending_ for the next call.
        if (pending_.size() < 2) break;
        const std::size_t length = pending_[1];
        if (length < kShortestCommand || length > kLongestCommand) {
            skipOne();
            continue;
        }
        if (pending_.size() < length) break;
        if (pending_[length - 1] != kFrameEnd) {
            // Only the start byte is given up, not the claimed length, so a real frame beginning
            // inside it is still found.
            skipOne();
            continue;
        }
        endSkippedRun(result);
        result.frames.emplace_back(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
    }
    // While a possible start byte waits, the run stays open, since that byte may yet join it.
    if (pending_.empty()) endSkippedRun(result);
    return result;
}

void CommandReader::skipOne() {
    skipping_.push_back(pending_.front());
    pending_.erase(pending_.begin());
}

void CommandReader::endSkippedRun(ReadResult& result) {
    if (skipping_.empty()) return;
    result.skipped.push_back(std::move(skipping_));
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    skipping_.clear();
}

}  // namespace kestrel::sim
