#pragma once
// The servo operations of kestrel-cli, each one command frame and its answer, built
// on the command object and the link. Every operation waits for what the MCU answers
// and fails (exit_status.h) when the answer says something went wrong.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/exit_status.h"
#include "cli/servo_link.h"

namespace kestrel::cli {

// What is wrong with a detection reply's servo count, with the exit status and the
// program's own text for it; nothing when exactly one servo answered.
struct ServoCountProblem {
    ExitStatus status;
    std::string text;
};
std::optional<ServoCountProblem> servoCountProblem(int count);

class ServoClient {
public:
    // `settle`: how long the MCU may need after the port opened before it answers
    // (boards that restart when their port opens); detection is repeated meanwhile.
    ServoClient(ServoLink& link, std::chrono::milliseconds settle) : link_(link), settle_(settle) {}

    // The detection reply's count: 0, 1, or 2 for two or more.
    int detect();
    // Fails with ServoCount, and the program's own texts, unless exactly one answers.
    void requireOneServo();

    // The register value of item 1..20.
    std::int32_t readItem(int item);
    // Reads the items in the order given: (item, value) pairs.
    std::vector<std::pair<int, std::int32_t>> readItems(const std::vector<int>& items);
    // Writes setting 1..15 and waits for its acknowledgement.
    void writeItem(int item, std::int32_t value);

    std::int32_t readPosition();
    // Sends the move (0..1023); its answer is not required, but an error reply counts.
    void move(std::int32_t position);
    // Releases the torque; as with a move, only an error reply counts.
    void relax();
    void reboot();
    void factoryReset();

    ServoLink& link() { return link_; }

private:
    // The answer with `code` whose element 3 is `item`, within the link's time-out.
    protocol::ReplyRecord awaitItemReply(std::uint8_t code, int item);
    // Waits a short while for an answer the MCU need not give, so that an error reply
    // to it is not missed.
    void awaitOptionalAnswer(std::uint8_t code);

    ServoLink& link_;
    std::chrono::milliseconds settle_;
};

}  // namespace kestrel::cli
