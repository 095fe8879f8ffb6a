#pragma once
// The CLI's synchronous link to the MCU: one open serial port (the serial layer's
// PosixSerialPort, reading with the protocol's block cutter), the frame sink the
// command objects send through, and waiting for the reply to a command or a
// time-out. Replies are matched by their command code, as everywhere in the
// program: whole frames of any other code (a late answer to an earlier command) are
// passed over, and so are broken blocks.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/loop_executor.h"
#include "platform/serial/posix_serial_port.h"
#include "protocol/frame_sink.h"
#include "protocol/function.h"

namespace kestrel::cli {

class ServoLink : public protocol::FrameSink, private platform::SerialPortDelegate {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the device at `path` (named `name`) at the MCU's baud rate and makes this
    // link the frame sink. A port that cannot be opened fails with PortError and the
    // serial layer's text (permissions, busy, not there).
    ServoLink(const std::string& name, const std::string& path, std::chrono::milliseconds timeout);
    ~ServoLink() override;
    ServoLink(const ServoLink&) = delete;
    ServoLink& operator=(const ServoLink&) = delete;

    // The command object whose operations build the frames sent here.
    protocol::Function& command() { return command_; }

    // Writes the shared command buffer (all 50 bytes) to the port and clears it.
    void SendCMDtoMCU() override;

    // Waits up to the link's time-out for the whole reply frame with `code`. Fails
    // with ServoError on the MCU's error reply, ServoCount on its not-connected
    // notice, PortError when the port goes away and Timeout when nothing comes.
    protocol::ReplyRecord awaitReply(std::uint8_t code);

    // The same with a time-out of its own; nothing when it passes (no failure).
    std::optional<protocol::ReplyRecord> awaitReplyFor(std::uint8_t code, std::chrono::milliseconds timeout);

    // Fails for the command `code` whose answer did not come: PortError when the port
    // is the reason, Timeout otherwise, naming any other program that has the device
    // open and may have taken the answer.
    [[noreturn]] void failNoAnswer(std::uint8_t code) const;

    std::chrono::milliseconds timeout() const { return timeout_; }
    const std::string& portName() const { return name_; }

    // When the block last handed over was read off the line.
    Clock::time_point lastBlockReadAt() const { return port_->lastBlockReadAt(); }

private:
    void serialPortWasOpened(platform::SerialPort&) override { opened_ = true; }
    void serialPortWasClosed(platform::SerialPort&) override {}
    void serialPortWasRemovedFromSystem(platform::SerialPort&) override { gone_ = true; }
    void serialPortDidReceiveData(platform::SerialPort&, const std::vector<std::uint8_t>& data) override {
        blocks_.push_back(data);
    }
    void serialPortDidEncounterError(platform::SerialPort&, const platform::Message& error) override {
        if (!portError_) portError_ = error.shown;
    }

    // The next block that answers `code`, from those received so far; fails on the
    // error reply and the not-connected notice.
    std::optional<protocol::ReplyRecord> takeAnswer(std::uint8_t code);
    void failOnPortTrouble() const;

    std::string name_;
    std::string path_;
    std::chrono::milliseconds timeout_;
    std::shared_ptr<LoopExecutor> loop_ = std::make_shared<LoopExecutor>();
    std::shared_ptr<platform::serial::PosixSerialPort> port_;
    protocol::Function command_;
    std::deque<std::vector<std::uint8_t>> blocks_;
    bool opened_ = false;
    bool gone_ = false;
    std::optional<std::string> portError_;
};

}  // namespace kestrel::cli
