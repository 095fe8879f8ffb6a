#pragma once
// The simulator's main loop: reads commands from the pseudo-terminal, lets the MCU
// answer them, and writes the answers back, paced like a 115200 baud line when asked
// (the MCU takes a command in once its whole block has come over the line, and each
// byte of a reply goes out when it would have crossed the wire), split in two when
// asked, until a signal comes or the unplug time is reached.

#include <deque>
#include <functional>
#include <string>

#include "sim/command_reader.h"
#include "sim/mcu.h"
#include "sim/pty_port.h"
#include "sim/servo_model.h"
#include "sim/sim_options.h"

namespace kestrel::sim {

class LineSimulator {
public:
    using LogSink = std::function<void(const std::string&)>;

    // Time one byte takes on the line: start bit, 8 data bits, stop bit.
    static constexpr double kByteTime = 10.0 / 115200.0;
    // The pause between the two halves of a reply with --split.
    static constexpr double kSplitGap = 0.003;

    LineSimulator(const SimOptions& options, PtyPort& port, LogSink log);

    // Runs until `signalFd` (a signalfd) becomes readable or the port is unplugged.
    void run(int signalFd);

private:
    struct Timed {
        double at;
        Bytes bytes;
    };

    double now() const;
    void readInput();
    void answer(const Bytes& command, double at);
    void schedule(const Bytes& reply, double at);
    void runDue();
    void writeOut(Timed& output);
    // Seconds until the next thing falls due; negative when nothing waits.
    double nextDue() const;

    const SimOptions& options_;
    PtyPort& port_;
    LogSink log_;
    ServoModel servo_;
    Mcu mcu_;
    CommandReader reader_;
    std::deque<Timed> commands_;  // commands waiting until they have crossed the line
    std::deque<Timed> outputs_;   // reply bytes waiting for their time
    double start_;
    double rxLineFreeAt_ = 0;
    double txLineFreeAt_ = 0;
};

}  // namespace kestrel::sim
