#pragma once
// The reader thread of one open port. It waits for bytes, cuts them into blocks
// with the cutter it is given (stream_cutter.h) and hands each block on as soon as it is complete; when the device
// goes away (end of file, EIO, hang-up) it says so once and ends. It never touches
// the port object: everything it finds goes through the callbacks, which the port
// turns into main-thread deliveries.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/serial/stream_cutter.h"

namespace kestrel::platform::serial {

// Why the reader stopped when the device did not simply go away: which call failed
// and its errno. The words for the user are made on the main thread (the strings
// table is the main thread's), from these.
struct ReadFailure {
    enum class Call { Wait, Read, ClosedUnderReader };
    Call call = Call::Read;
    int error = 0;
};

struct ReaderCallbacks {
    // A complete block, with the time its last byte was read and whether the cutter
    // found it to be one whole frame.
    std::function<void(Block, std::chrono::steady_clock::time_point, bool wholeFrame)> block;
    // The device is gone; the thread ends after this.
    std::function<void()> gone;
    // A read failed for another reason; the thread ends after this.
    std::function<void(ReadFailure)> failed;
};

class PortReader {
public:
    // Starts reading `fd` (which must stay open until stop() returns), cutting what
    // comes in with `cutter`. `baud`: the line's speed, 0 when it is not known.
    PortReader(int fd, std::unique_ptr<StreamCutter> cutter, ReaderCallbacks callbacks, int baud = 0);
    ~PortReader() { stop(); }
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    // Ends the thread and waits for it. Safe to call more than once.
    void stop();

    // The line's speed changed (any thread).
    void setBaudRate(int baud);

private:
    void run();
    // Reads what is there; false when the thread must end. `hungUp`: poll() reported
    // a hang-up or an error along with (or instead of) data.
    bool readAvailable(bool hungUp);
    void deliver(std::vector<Block> blocks);
    // Sleeps while the rest of a frame that has begun crosses the line; false when
    // asked to stop meanwhile.
    bool sleepThroughFrame();

    int fd_;
    int wakeFd_ = -1;  // eventfd that tells the thread to stop
    ReaderCallbacks callbacks_;
    std::unique_ptr<StreamCutter> cutter_;
    std::atomic<std::int64_t> byteNanoseconds_{0};  // one byte on the line (0: unknown)
    std::thread thread_;
};

}  // namespace kestrel::platform::serial
