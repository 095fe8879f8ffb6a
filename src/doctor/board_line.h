#pragma once
// The serial line to the board, as the doctor's last checks use it: opened the way
// Kestrel opens a port, written block by block, and read as the blocks the reader
// cuts from the line, each with the time its last byte arrived. Thread-safe to use
// from one thread other than the program's main thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/serial/serial_device.h"

namespace kestrel::doctor {

class BoardLine {
public:
    using Clock = std::chrono::steady_clock;

    struct Opened {
        // Whether the driver took the low-latency request; none when the device has
        // no such setting (a pseudo-terminal).
        std::optional<bool> lowLatency;
    };
    using OpenOutcome = std::variant<Opened, platform::serial::OpenFailure>;

    struct Received {
        std::vector<std::uint8_t> bytes;
        Clock::time_point at;  // when its last byte was read
    };

    virtual ~BoardLine() = default;
    virtual OpenOutcome open(const std::string& device) = 0;
    // False when the bytes could not be written (the device went away).
    virtual bool send(const std::vector<std::uint8_t>& bytes) = 0;
    // The next block from the line; none when `deadline` passes first or the device
    // has gone (gone() then says so).
    virtual std::optional<Received> receive(Clock::time_point deadline) = 0;
    virtual bool gone() const = 0;
    virtual void close() = 0;
};

}  // namespace kestrel::doctor
