#include "app/connection_position_read.h"

#include "platform/services.h"
#include "protocol/mcu_contract.h"
#include "state/shared_state.h"

namespace kestrel::app {
namespace {

// One editor tick; after about a second without an editor to take the word up, the
// read goes anyway.
constexpr double kRetrySeconds = 0.01;
constexpr int kTries = 100;

}  // namespace

bool ConnectionPositionRead::afterReply(const protocol::ReplyRecord& record, int readItem) {
    if (record.size() <= 3) return false;
    const std::string& code = record[protocol::kFrameCodeIndex];
    if (code == "144") {
        // One servo found: the decoder has just sent the read of item 1.
        chainRunning_ = record[3] == "1";
        waiting_ = false;
        ++generation_;
        return false;
    }
    if (code == "145" && chainRunning_ && readItem == protocol::item::Last) {
        chainRunning_ = false;
        waiting_ = true;
        sendWhenStateWordFree(generation_, kTries);
        return true;
    }
    return false;
}

void ConnectionPositionRead::portGone() {
    chainRunning_ = false;
    waiting_ = false;
    ++generation_;
}

void ConnectionPositionRead::sendWhenStateWordFree(std::uint64_t generation, int triesLeft) {
    if (generation != generation_ || !waiting_) return;
    auto& timers = platform::services().timers;
    const bool wordFree = !state::ToolbarFlag || state::ToolbarFlag->empty();
    if (!wordFree && triesLeft > 0 && timers) {
        timers->singleShot(kRetrySeconds, [this, generation, triesLeft] {
            sendWhenStateWordFree(generation, triesLeft - 1);
        });
        return;
    }
    waiting_ = false;
    if (protocol::FunctionCMD) protocol::FunctionCMD->ReadServoPosition();
}

ConnectionPositionRead& connectionPositionRead() {
    static ConnectionPositionRead instance;
    return instance;
}

}  // namespace kestrel::app
