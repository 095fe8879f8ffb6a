// The real serial port against a pseudo-terminal made by the test: bytes both ways,
// deliveries on the main thread under the run-loop rules, a busy device, and the
// device going away.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include "platform/main_thread_gate.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/serial/qt_main_thread_executor.h"
#include "protocol/block_cutter.h"
#include "protocol/mcu_contract.h"
#include "serial_test_support.h"

namespace kestrel::test {
namespace {

using platform::serial::PosixSerialPort;
using Bytes = std::vector<std::uint8_t>;

// Builds one whole seven-byte reply: start 0xFF, length 7 counting the start, length and end bytes
// too, code 0x91, the item, the value high byte first (0x00 0x2A is 42), end 0xFE. Since the item
// is the only part that varies, comparing blocks shows which reply arrived and in what order.
Bytes readReply(int item) { return {0xFF, 0x07, 0x91, static_cast<std::uint8_t>(item), 0x00, 0x2A, 0xFE}; }

// Records every callback; optionally runs something inside the data handler.
class Recorder : public platform::SerialPortDelegate {
public:
    void serialPortWasOpened(platform::SerialPort&) override { events.push_back("opened"); }
    void serialPortWasClosed(platform::SerialPort&) override { events.push_back("closed"); }
    void serialPortWasRemovedFromSystem(platform::SerialPort&) override { events.push_back("removed"); }
    // The block is stored before onData runs, so the hook already finds it in blocks. The depth
    // counter brackets the hook: if a second block were delivered while a hook was still running,
    // depth would reach 2 and deepest would keep that peak after both calls had returned.
    void serialPortDidReceiveData(platform::SerialPort&, const Bytes& data) override {
        ++depth;
        deepest = std::max(deepest, depth);
        blocks.push_back(data);
        if (onData) onData(data);
        --depth;
    }
    void serialPortDidEncounterError(platform::SerialPort&, const platform::Message& error) override {
        errors.push_back(error.english);
    }
    int count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

    std::vector<std::string> events;
    std::vector<Bytes> blocks;
    std::vector<std::string> errors;
    std::function<void(const Bytes&)> onData;
    int depth = 0, deepest = 0;
};

// Each test gets a fresh pseudo-terminal, executor, recorder and port. SetUp leaves the port
// configured but not opened, so that a test can take a measurement or start its log capture before
// the reader exists.
class SerialPortOnPty : public testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp and keeps the test body from running, so no test meets the
        // null port left behind here.
        if (!pty.valid()) GTEST_SKIP() << "no pseudo-terminals on this system";
        port = PosixSerialPort::create("usb-test", pty.slavePath(), executor, protocol::blockCutterFactory());
        port->setDelegate(&recorder);
        port->setBaudRate(115200);
    }
    // Fits the first open of a test only, because it waits for exactly one "opened" event. After a
    // close, the old event would satisfy it at once, so a second open needs its own wait for a
    // count of 2.
    void openPort() {
        port->open();
        ASSERT_TRUE(waitFor([&] { return recorder.count("opened") == 1; })) << testing::PrintToString(recorder.errors);
    }

    TestPty pty;
    std::shared_ptr<platform::serial::QtMainThreadExecutor> executor =
        std::make_shared<platform::serial::QtMainThreadExecutor>();
    std::shared_ptr<PosixSerialPort> port;
    Recorder recorder;
};

TEST_F(SerialPortOnPty, CarriesBytesBothWays) {
    EXPECT_TRUE(recorder.events.empty()) << "the outcome of open() comes later, on the main loop";
    openPort();
    EXPECT_TRUE(port->isOpen());

    Bytes command(50, 0x00);
    // The length byte 5 covers FF 05 91 0A FE, and the other 45 bytes are zero padding that must
    // cross the line as well. Item 10 is also the line feed character, which a terminal with
    // output processing on would send as 0D 0A, shifting everything after it.
    command[0] = 0xFF, command[1] = 0x05, command[2] = 0x91, command[3] = 0x0A, command[4] = 0xFE;
    ASSERT_TRUE(port->sendData(command.data(), command.size()));
    EXPECT_EQ(pty.read(50), command) << "all 50 bytes, 0x0A untouched (raw line)";

    pty.write(readReply(10));
    ASSERT_TRUE(waitFor([&] { return recorder.blocks.size() == 1; }));
    EXPECT_EQ(recorder.blocks[0], readReply(10));

    // A frame in two transfers with a gap between them still comes as one block.
    const Bytes reply = readReply(11);
    // The first part is FF 07 91, so the length is already known and four bytes are still owed
    // when the gap begins.
    pty.write(Bytes(reply.begin(), reply.begin() + 3));
    std::this_thread::sleep_for(5ms);
    pty.write(Bytes(reply.begin() + 3, reply.end()));
    ASSERT_TRUE(waitFor([&] { return recorder.blocks.size() == 2; }));
    EXPECT_EQ(recorder.blocks[1], reply);
    EXPECT_TRUE(recorder.errors.empty());
}

// The reader sleeps through the bytes a begun frame still needs: frames handed over a
// byte at a time, at the line's pace or far slower, still come whole and in order.
TEST_F(SerialPortOnPty, FramesThatComeAByteAtATimeArriveWhole) {
    openPort();
    Bytes longFrame(protocol::kMaxFrameLength, 0x00);
    longFrame.front() = 0xFF, longFrame[1] = static_cast<std::uint8_t>(longFrame.size()), longFrame.back() = 0xFE;
    const std::vector<Bytes> frames{longFrame, readReply(3), readReply(4)};
    // At 115200 baud a byte takes ten bits on the line, 10 / 115200 s or about 87 us. The second
    // gap is roughly 35 times longer.
    for (const auto gap : {87us, 3000us}) {
        recorder.blocks.clear();
        // The bytes are written from a second thread because the main thread has to run its loop
        // in waitFor for blocks to be delivered meanwhile.
        std::thread line([&] {
            for (const auto& frame : frames) {
                for (const std::uint8_t byte : frame) {
                    pty.write({byte});
                    std::this_thread::sleep_for(gap);
                }
            }
        });
        // The result is kept and the thread joined before the assertion. A failing ASSERT returns
        // from the test, and destroying a thread that is still joinable would end the whole
        // program.
        const bool arrived = waitFor([&] { return recorder.blocks.size() >= frames.size(); });
        line.join();
        ASSERT_TRUE(arrived) << "a byte every " << gap.count() << " us";
        EXPECT_EQ(recorder.blocks, frames) << "a byte every " << gap.count() << " us";
    }
}

TEST_F(SerialPortOnPty, RepliesThatComeDuringAPauseArriveAfterItAsOneBlockEach) {
    openPort();
    std::atomic<bool> written{false};
    recorder.onData = [&](const Bytes& data) {
        // The single 0x00 is the trigger for the pause. The replies that follow differ from it and
        // return here, so the pause happens once.
        if (data != Bytes{0x00}) return;
        // The handler blocks the main thread (a pause) while fifteen replies come in.
        std::thread mcu([&] {
            for (int item = 1; item <= 15; ++item) {
                pty.write(readReply(item));
                std::this_thread::sleep_for(3ms);
            }
            written = true;
        });
        mcu.join();
        // Leaves the reader time to take in the last reply while the main loop is still blocked,
        // so the replies have to wait for this handler to return.
        std::this_thread::sleep_for(100ms);
    };
    pty.write({0x00});
    // Sixteen blocks are the trigger plus fifteen replies. The trigger sits at index 0, so the
    // reply for item n is found at index n.
    ASSERT_TRUE(waitFor([&] { return recorder.blocks.size() == 16; }));
    EXPECT_TRUE(written);
    for (int item = 1; item <= 15; ++item) EXPECT_EQ(recorder.blocks[static_cast<std::size_t>(item)], readReply(item));
    EXPECT_EQ(recorder.deepest, 1) << "no block is handed over inside a running handler";
}

TEST_F(SerialPortOnPty, NothingArrivesWhileAModalAlertIsOpen) {
    openPort();
    {
        // While this scope lives, deliveries are held back even though spinFor runs the event
        // loop. The inner braces end it before the wait below, which could not succeed otherwise.
        platform::MainThreadGate::BusyScope alert;
        for (int item = 1; item <= 15; ++item) pty.write(readReply(item));
        spinFor(300ms);  // the alert's own event loop runs meanwhile
        EXPECT_TRUE(recorder.blocks.empty());
    }
    ASSERT_TRUE(waitFor([&] { return recorder.blocks.size() == 15; }));
    for (int item = 1; item <= 15; ++item) EXPECT_EQ(recorder.blocks[static_cast<std::size_t>(item - 1)], readReply(item));
}

TEST_F(SerialPortOnPty, ARunOfTenThousandStartBytesIsAHandfulOfBlocks) {
    openPort();
    pty.write(Bytes(10000, 0xFF));
    std::size_t bytes = 0;
    ASSERT_TRUE(waitFor([&] {
        // The condition is evaluated many times, so the sum starts again from zero on each look.
        // Reaching exactly 10000 also shows that no start byte was lost or delivered twice.
        bytes = 0;
        for (const auto& block : recorder.blocks) bytes += block.size();
        return bytes == 10000;
    }));
    spinFor(100ms);
    EXPECT_LE(recorder.blocks.size(), 4u) << "each block restarts the read chain";
}

TEST_F(SerialPortOnPty, NoiseBehindAnOpenAlertStaysBoundedAndTheFramesStillArrive) {
    // Collects the log lines counted at the end, so it has to exist before the port starts
    // dropping bytes.
    platform::fakes::FakeServices fakes;
    openPort();
    // Three times what the inbox may hold, so at least two thirds of the noise has to be dropped
    // while the alert blocks delivery.
    constexpr std::size_t kNoise = 3 * PosixSerialPort::kInboxMaxBytes;
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<Bytes> frames;
    {
        platform::MainThreadGate::BusyScope alert;
        for (std::size_t sent = 0; sent < kNoise; sent += kChunk) {
            pty.write(Bytes(kChunk, 0xFF));
            // Every eighth chunk, beginning with the first, is followed by a real frame. Items
            // count up from 1, so a lost or swapped frame shows in the comparison below.
            if (sent % (8 * kChunk) == 0) {
                frames.push_back(readReply(static_cast<int>(frames.size()) + 1));
                pty.write(frames.back());
            }
        }
        spinFor(300ms);  // the alert's own event loop runs; the reader keeps reading
        EXPECT_TRUE(recorder.blocks.empty());
        EXPECT_LE(port->deepestInboxBytes(), PosixSerialPort::kInboxMaxBytes);
        // What was read is either held or dropped. With at most one inbox held, the drop is at
        // least the noise minus one inbox, and the frame bytes sent on top of the noise make it
        // strictly more.
        EXPECT_GT(port->droppedBytes(), kNoise - PosixSerialPort::kInboxMaxBytes);
    }
    ASSERT_TRUE(waitFor([&] {
        // Frames are told from noise by their size of seven bytes, which leaves the noise blocks
        // out of both the wait and the comparison.
        return std::count_if(recorder.blocks.begin(), recorder.blocks.end(),
                             [](const Bytes& block) { return block.size() == 7; }) ==
               static_cast<std::ptrdiff_t>(frames.size());
    }));
    std::vector<Bytes> got;
    std::copy_if(recorder.blocks.begin(), recorder.blocks.end(), std::back_inserter(got),
                 [](const Bytes& block) { return block.size() == 7; });
    EXPECT_EQ(got, frames) << "every whole frame, one block each, in order";
    spinFor(50ms);
    const auto dropLines = std::count_if(fakes.log->lines.begin(), fakes.log->lines.end(), [](const std::string& line) {
        return line.find("usb-test: ") != std::string::npos && line.find("received bytes dropped") != std::string::npos;
    });
    // The whole flood gives one log line, not one for each drop.
    EXPECT_EQ(dropLines, 1) << testing::PrintToString(fakes.log->lines);
}

TEST_F(SerialPortOnPty, ClosingTheOtherEndIsTheRemovalPath) {
    // Taken before the port opens, so the reader's thread is not in the figure and the count must
    // come back to it once the reader has ended.
    const int threadsBefore = threadCount();
    openPort();
    pty.write(readReply(1));
    ASSERT_TRUE(waitFor([&] { return recorder.blocks.size() == 1; }));
    pty.closeMaster();

    ASSERT_TRUE(waitFor([&] { return recorder.count("removed") == 1; }));
    EXPECT_FALSE(port->isOpen());
    // The order matters: the removal is reported first, then the close that follows from it.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"opened", "removed", "closed"}));
    // The reader has ended rather than spinning on the hang-up.
    EXPECT_TRUE(waitFor([&] { return threadCount() == threadsBefore; }));
    // Gives a repeated removal report time to show up before the count is checked again.
    spinFor(200ms);
    EXPECT_EQ(recorder.count("removed"), 1);
    EXPECT_FALSE(port->sendData(Bytes{1}.data(), 1));
}

TEST_F(SerialPortOnPty, ASecondProgramOnTheSamePortIsToldItIsBusy) {
    openPort();
    // The second port reports to a recorder of its own, so its error cannot be mistaken for one
    // from the port that already holds the device.
    Recorder other;
    auto second = PosixSerialPort::create("usb-test", pty.slavePath(), executor, protocol::blockCutterFactory());
    second->setDelegate(&other);
    second->setBaudRate(115200);
    second->open();
    ASSERT_TRUE(waitFor([&] { return !other.errors.empty(); }));
    EXPECT_NE(other.errors[0].find("busy"), std::string::npos) << other.errors[0];
    EXPECT_FALSE(second->isOpen());
    EXPECT_EQ(other.count("opened"), 0);
    EXPECT_TRUE(port->isOpen());
}

TEST_F(SerialPortOnPty, CloseReportsAtOnceAndDropsBlocksNotYetHandedOver) {
    openPort();
    pty.write(readReply(1));
    pty.write(readReply(2));
    // This must be a plain sleep and not spinFor, because running the main loop would deliver the
    // two blocks before close() is called.
    std::this_thread::sleep_for(50ms);  // read by the reader, not yet delivered
    port->close();
    // No event loop runs between close() and this check, so the report must have come from within
    // the call itself.
    EXPECT_EQ(recorder.events.back(), "closed");
    spinFor(100ms);
    EXPECT_TRUE(recorder.blocks.empty());

    // Open again: a new session, in which only new bytes count.
    port->open();
    // The first "opened" is still in the list, hence 2.
    ASSERT_TRUE(waitFor([&] { return recorder.count("opened") == 2; }));
    pty.write(readReply(3));
    ASSERT_TRUE(waitFor([&] { return recorder.blocks.size() == 1; }));
    // Being at index 0 shows that neither reply from the first session leaked into the new one.
    EXPECT_EQ(recorder.blocks[0], readReply(3));
}

}  // namespace
}  // namespace kestrel::test
