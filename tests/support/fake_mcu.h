#pragma once
// A controller board in memory: it answers each 50-byte command block the way the
// MCU does, with one reply frame queued for the test to deliver.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace kestrel::testing {

class FakeMcu {
public:
    FakeMcu();

    // Takes one command block; queues the reply (if the command has one).
    void handle(const std::vector<std::uint8_t>& block);

    std::deque<std::vector<std::uint8_t>> replies;
    std::array<int, 21> registers{};  // items 1..20, register values
    int servos = 1;
    int position = 512;
};

}  // namespace kestrel::testing
