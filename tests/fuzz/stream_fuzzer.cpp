// Drives a received byte stream through the whole receive path: the block cutter with
// simulated line timing (the input says where the line goes idle and for how long),
// the bounded main-thread inbox (with modal alerts that hold deliveries back), and the
// receive handler with the decoder and in-memory views behind it. Besides the
// sanitizers it checks, for every input:
//   - the cutter neither loses nor duplicates a byte, and cuts exactly the blocks a
//     plain reading of each stretch between idle gaps gives: every whole frame once,
//     the noise between them as one block (up to the noise block size);
//   - the inbox never holds more than its bound, hands over what it did not shed in
//     order, and sheds nothing while it has room;
//   - every whole frame handed over reaches the receive monitor, when it listens;
//   - the handler sends no more frames than it was handed blocks;
//   - the log stays bounded: no line longer than a frame's record, and no more than a
//     few broken-block lines in any second of line time.
// The first two bytes pick the state the program is in (flags, the chosen port, which
// views exist); the rest is a list of operations, see run(). The line's time is
// simulated: a read takes as long as its bytes take at 115200 baud, an idle gap as
// long as it says, and the program's timers and the log's clock follow it, so that the
// log's repeat limit sees the line's own pace. Nothing waits for real.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app_delegate.h"
#include "platform/fakes/fakes.h"
#include "platform/main_thread_gate.h"
#include "platform/serial/main_thread_inbox.h"
#include "platform/text_format.h"
#include "protocol/block_cutter.h"
#include "protocol/function.h"
#include "protocol/mcu_contract.h"
#include "state/shared_state.h"

using namespace kestrel;
using platform::serial::Block;

namespace {

#define STREAM_CHECK(condition, ...)                                                        \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "stream_fuzzer: %s: %s\n", #condition,                     \
                         fmt::format(__VA_ARGS__).c_str());                                 \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

// Each view group can be missing from the registry.
const std::vector<std::vector<const char*>> kViewGroups = {
    {"RXcmd"},
    {"ConnectStatus"},
    {"sID_value", "ACK_value", "AlarmLED_value", "Torque_value", "MaxTemp_value", "MinVolt_value", "MaxVolt_value",
     "MaxLoad_value", "Kp_value", "Ki_value", "Kd_value", "OverTemp_value", "OverVolt_value", "OverLoad_value",
     "CalibrationAngle_value"},
    {"StatusError_value", "StatusDetail_value", "PresentVolt_value", "PresentTemp_value", "PresentLoad_value"},
    {"ContainerView_MsgView", "ContrainerView_WaitView", "_MsgContent", "WaitContent", "CloseButtonView"},
    {"TXcmd", "NoticeMSGview", "errormsg"},
};

// Idle gaps the input can ask for: one that hands over noise but not an unfinished
// frame, and one that hands over everything.
constexpr std::chrono::milliseconds kShortGap{5};
constexpr std::chrono::milliseconds kLongGap{60};
static_assert(protocol::BlockCutter::kGarbageIdle <= kShortGap && kShortGap < protocol::BlockCutter::kUnfinishedFrameIdle);
static_assert(protocol::BlockCutter::kUnfinishedFrameIdle <= kLongGap);

// A bound small enough for the input to reach it.
constexpr std::size_t kInboxItems = 24;
constexpr std::size_t kInboxBytes = 4096;

// An input stops sending once this much has gone over the line: four times the noise
// block size, so that long noise is cut at that size again and again, while every
// input runs in milliseconds however many runs of 4 KB its operations ask for.
constexpr std::size_t kMaxLineBytes = 4 * protocol::BlockCutter::kMaxNoiseBlock;

// The time one byte takes on the line (start bit, 8 data bits, stop bit).
constexpr std::chrono::nanoseconds kByteTime{1'000'000'000LL * 10 / protocol::kBaudRate};

// No log line is longer than the record of the longest frame (50 elements of at most
// 3 digits, written as a list) with a little text around it.
constexpr std::size_t kMaxLogLine = 1024;

class ManualLoop : public platform::serial::MainThreadExecutor {
public:
    void post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    void runAll() {
        while (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            task();
        }
    }

private:
    std::deque<std::function<void()>> tasks_;
};

bool wholeFrame(const Block& block) { return protocol::BlockCutter().isWholeFrame(block); }

// The reference model and the checks are not what the fuzzer should steer by: they
// are left out of its coverage, which also spares their per-byte loops the cost of
// the coverage hooks.
#define NOT_STEERING __attribute__((no_sanitize("coverage")))

// The blocks a plain reading of one stretch of the line (between two idle gaps that
// let everything out) gives: whole frames, and the noise between them.
NOT_STEERING void referenceCut(const Block& stretch, std::vector<Block>& out) {
    using namespace protocol;
    const auto wholeAt = [&](std::size_t at) {
        if (stretch[at] != kFrameStart || at + kFrameLengthIndex >= stretch.size()) return std::size_t{0};
        const std::size_t length = stretch[at + kFrameLengthIndex];
        if (length < kMinFrameLength || length > kMaxFrameLength || at + length > stretch.size()) return std::size_t{0};
        return stretch[at + length - 1] == kFrameEnd ? length : std::size_t{0};
    };
    std::size_t noiseStart = 0;
    const auto cutNoise = [&](std::size_t end) {
        if (end > noiseStart) out.emplace_back(stretch.begin() + noiseStart, stretch.begin() + end);
        noiseStart = end;
    };
    for (std::size_t at = 0; at < stretch.size();) {
        if (const std::size_t length = wholeAt(at)) {
            cutNoise(at);
            cutNoise(at + length);
            at += length;
            continue;
        }
        ++at;
        if (at - noiseStart >= BlockCutter::kMaxNoiseBlock) cutNoise(at);
    }
    cutNoise(stretch.size());
}

NOT_STEERING std::string monitorText(const Block& block) {
    std::string text = "RX:";
    for (auto byte : block) text += fmt::format(" {}", byte);
    for (auto byte : block) text += fmt::format(" {:02x}", byte);
    return text;
}

struct Link {
    Link() {
        port = std::make_shared<platform::fakes::FakeSerialPort>("usb-fuzz", "/dev/fuzz");
        port->reportOpen = false;
    }

    void startState(std::uint8_t flags, std::uint8_t views) {
        state::ObjectDictionaryArray.clear();
        for (std::size_t group = 0; group < kViewGroups.size(); ++group) {
            if (views & (1u << group)) continue;
            for (const char* key : kViewGroups[group])
                state::ObjectDictionaryArray.add(key, std::make_shared<platform::fakes::InMemoryView>());
        }
        protocol::FunctionCMD = std::make_shared<protocol::Function>();
        app::appdelegate = std::make_shared<app::AppDelegate>();
        app::appdelegate->setSerialPort(port);
        if (!port->isOpen()) port->open();

        // Unset is not the empty text: before the wait dialog is first built the flag
        // holds no value at all.
        static const std::optional<std::string> cancel[] = {"", "disconnect", std::nullopt, ""};
        static const std::optional<std::string> usable[] = {"true", "false", std::nullopt, ""};
        state::CancelConnectFlag = cancel[flags & 0x03];
        state::CanUseKestrel = usable[(flags >> 2) & 0x03];
        state::SelectSerial = (flags & 0x10) ? nullptr : port;
        state::limitFlag = (flags & 0x20) ? "MouseIn" : "";
        static const char* const markers[] = {"", "16", "18", "20"};
        protocol::FunctionCMD->OnlyReadFlag = markers[(flags >> 6) & 0x03];
        state::ToolbarFlag = "";
        port->written.clear();
    }

    // Everything the input made goes again: a run that frees what it allocated gives
    // libFuzzer no reason to run it a second time looking for a leak.
    void endState() {
        app::resetProgramState();
        fakes.timers->advance(3600);  // what is still due finds the program gone
        fakes.log->finish();
        fakes.log->advance(std::chrono::hours(1));  // the next input starts a new second
        fakes.log->lines = {};
        fakes.alerts->shown = {};
        fakes.pause->pauses = {};
        port->written = {};
    }

    platform::fakes::FakeServices fakes;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
};

struct Parcel {
    Block data;
    bool whole = false;
};

// The line's time, simulated: the program's timers and the log's clock go with it.
class LineTime {
public:
    explicit LineTime(platform::fakes::FakeServices& fakes) : fakes_(fakes) {}

    void pass(std::chrono::nanoseconds time) {
        fakes_.log->advance(time);
        fakes_.timers->advance(std::chrono::duration<double>(time).count());
        elapsed_ += time;
    }
    std::chrono::nanoseconds elapsed() const { return elapsed_; }

private:
    platform::fakes::FakeServices& fakes_;
    std::chrono::nanoseconds elapsed_{0};
};

// Checks what the log took in: each turn of the main loop ends, as in the program,
// with the log written out.
class LogWatch {
public:
    LogWatch(platform::fakes::CapturedLog& log, const LineTime& time)
        : log_(log), time_(time), checked_(log.lines.size()) {}

    NOT_STEERING void turnEnded() {
        log_.flush();
        for (; checked_ < log_.lines.size(); ++checked_) {
            const std::string& line = log_.lines[checked_];
            STREAM_CHECK(line.size() <= kMaxLogLine, "a log line of {} bytes: {:.60}", line.size(), line);
            if (line.rfind("ContentArray=", 0) == 0) ++brokenBlockLines_;
        }
        const auto seconds = static_cast<std::size_t>(time_.elapsed() / std::chrono::seconds(1));
        STREAM_CHECK(brokenBlockLines_ <= platform::LogRepeats::kPerSecond * (seconds + 1),
                     "{} broken-block lines in {} s of line time", brokenBlockLines_, seconds);
    }

private:
    platform::fakes::CapturedLog& log_;
    const LineTime& time_;
    std::size_t checked_;
    std::size_t brokenBlockLines_ = 0;
};

// Runs one input: the stream, the gaps and the alerts it describes.
void run(Link& link, const std::uint8_t* data, std::size_t size) {
    ManualLoop loop;
    protocol::BlockCutter cutter;
    std::vector<Block> cut, delivered, expected;
    Block sent, stretch;
    std::size_t flushes = 0;
    LineTime time(link.fakes);
    LogWatch logWatch(*link.fakes.log, time);

    const bool monitorListens = state::CancelConnectFlag == std::optional<std::string>("") &&
                                state::ObjectDictionaryArray.find("RXcmd") != nullptr;
    platform::serial::InboxBound<Parcel> bound;
    bound.maxItems = kInboxItems;
    bound.maxBytes = kInboxBytes;
    bound.bytesOf = [](const Parcel& parcel) { return parcel.data.size(); };
    bound.shedding = [](const Parcel& parcel) {
        return parcel.whole ? platform::serial::Shedding::Last : platform::serial::Shedding::First;
    };
    auto inbox = platform::serial::MainThreadInbox<Parcel>::create(
        loop,
        [&](Parcel& parcel) {
            app::appdelegate->serialPortDidReceiveData(*link.port, parcel.data);
            if (parcel.whole && monitorListens) {
                STREAM_CHECK(state::ObjectDictionaryArray.find("RXcmd")->text() == monitorText(parcel.data),
                             "a whole frame of {} bytes did not reach the receive monitor", parcel.data.size());
            }
            delivered.push_back(std::move(parcel.data));  // handled: kept for the checks at the end
        },
        bound);

    const auto handOn = [&](std::vector<Block> blocks) {
        for (auto& block : blocks) {
            cut.push_back(block);
            const bool whole = wholeFrame(block);
            inbox->put({std::move(block), whole});
            STREAM_CHECK(inbox->waiting() <= kInboxItems && inbox->waitingBytes() <= kInboxBytes,
                         "the inbox holds {} blocks, {} bytes", inbox->waiting(), inbox->waitingBytes());
        }
    };
    const auto feed = [&](const Block& bytes) {
        if (bytes.empty()) return;
        time.pass(kByteTime * static_cast<long>(bytes.size()));
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        stretch.insert(stretch.end(), bytes.begin(), bytes.end());
        handOn(cutter.feed(bytes.data(), bytes.size()));
    };
    const auto idle = [&](std::chrono::milliseconds gap) {
        time.pass(gap);
        const auto timeout = cutter.idleTimeout();
        if (timeout && *timeout > gap) return;  // the reader's poll() has not timed out
        if (timeout) {
            handOn(cutter.flush());
            ++flushes;
        }
        // Nothing waits in the cutter now: what came before is cut for good.
        referenceCut(stretch, expected);
        stretch.clear();
    };

    std::optional<platform::MainThreadGate::BusyScope> alert;
    for (std::size_t at = 0; at < size && sent.size() < kMaxLineBytes;) {
        const std::uint8_t op = data[at++];
        const std::size_t left = size - at;
        if (op < 0x40) {  // one read of up to 64 bytes as they stand
            const std::size_t count = std::min<std::size_t>(op + 1u, left);
            feed(Block(data + at, data + at + count));
            at += count;
        } else if (op < 0x80) {  // a run of one byte value, up to 4 KB in one read
            if (left < 1) break;
            const std::size_t length = static_cast<std::size_t>((op & 0x3F) + 1) * 64;
            feed(Block(std::min(length, kMaxLineBytes - sent.size()), data[at++]));
        } else if (op < 0xC0) {  // a whole frame: length, code and parameters from the input
            const std::size_t length = protocol::kMinFrameLength + (op & 0x3F) % (protocol::kMaxFrameLength - 2);
            if (left < length - 2) break;
            Block frame{protocol::kFrameStart, static_cast<std::uint8_t>(length)};
            frame.insert(frame.end(), data + at, data + at + (length - 3));
            frame.push_back(protocol::kFrameEnd);
            at += length - 3;
            feed(frame);
        } else if (op < 0xE0) {
            idle(kShortGap);
        } else if (op < 0xF0) {
            idle(kLongGap);
        } else {  // a modal alert opens or closes; the main loop runs either way
            if (alert) alert.reset();
            else alert.emplace();
        }
        loop.runAll();
        logWatch.turnEnded();
    }
    idle(kLongGap);
    alert.reset();
    loop.runAll();
    loop.runAll();
    logWatch.turnEnded();

    Block joined;
    for (const auto& block : cut) joined.insert(joined.end(), block.begin(), block.end());
    STREAM_CHECK(joined == sent, "{} bytes in, {} bytes cut", sent.size(), joined.size());
    STREAM_CHECK(cut == expected, "{} blocks cut, {} expected", cut.size(), expected.size());

    std::size_t wholeFrames = 0;
    for (const auto& block : cut) wholeFrames += wholeFrame(block) ? 1 : 0;
    STREAM_CHECK(cut.size() - wholeFrames <= wholeFrames + flushes + 1 + sent.size() / protocol::BlockCutter::kMaxNoiseBlock,
                 "{} noise blocks for {} frames and {} idle gaps", cut.size() - wholeFrames, wholeFrames, flushes);

    STREAM_CHECK(inbox->waiting() == 0, "{} blocks never handed over", inbox->waiting());
    STREAM_CHECK(delivered.size() + inbox->droppedItems() == cut.size(), "{} handed over, {} shed, {} cut",
                 delivered.size(), inbox->droppedItems(), cut.size());
    if (inbox->droppedItems() == 0) STREAM_CHECK(delivered == cut, "handed over out of order");
    for (std::size_t i = 0, j = 0; i < delivered.size(); ++i, ++j) {  // a subsequence, in order
        while (j < cut.size() && cut[j] != delivered[i]) ++j;
        STREAM_CHECK(j < cut.size(), "block {} handed over out of order", i);
    }
    STREAM_CHECK(link.port->written.size() <= delivered.size(), "{} frames sent for {} blocks",
                 link.port->written.size(), delivered.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Link link;
    if (size < 2) return 0;
    link.startState(data[0], data[1]);
    run(link, data + 2, size - 2);
    link.endState();
    return 0;
}
