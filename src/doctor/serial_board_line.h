#pragma once
// The board line on a real serial device: the serial layer's open (exclusive, raw
// 8N1, low latency asked for), its reader thread and the protocol's block cutter.
// Nothing here touches the program's shared state, so the doctor may run it beside
// the program's own connection.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "doctor/board_line.h"
#include "platform/serial/port_reader.h"

namespace kestrel::doctor {

class SerialBoardLine : public BoardLine {
public:
    ~SerialBoardLine() override { close(); }

    OpenOutcome open(const std::string& device) override;
    bool send(const std::vector<std::uint8_t>& bytes) override;
    std::optional<Received> receive(Clock::time_point deadline) override;
    bool gone() const override;
    void close() override;

private:
    platform::serial::DeviceHandle device_;
    std::unique_ptr<platform::serial::PortReader> reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Received> blocks_;
    bool gone_ = false;
};

}  // namespace kestrel::doctor
