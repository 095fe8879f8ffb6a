#pragma once
// The simulated MCU: answers each command frame the way the program expects of the
// controller board, with the servo model behind it.

#include <cstdint>
#include <set>
#include <vector>

#include "sim/servo_model.h"

namespace kestrel::sim {

struct McuSetup {
    int servos = 1;             // 0, 1, or 2 for two or more
    std::set<int> errorItems;   // reads of these items fail
    bool notConnected = false;  // every command gets the single 0x00 byte
};

class Mcu {
public:
    Mcu(McuSetup setup, ServoModel& servo) : setup_(std::move(setup)), servo_(servo) {}

    // The bytes to send back for one whole command frame (FF L code ... FE); empty
    // when the command has no answer.
    std::vector<std::uint8_t> answer(const std::vector<std::uint8_t>& frame, double now);

private:
    std::vector<std::uint8_t> answerServoCommand(const std::vector<std::uint8_t>& frame, double now);

    McuSetup setup_;
    ServoModel& servo_;
};

}  // namespace kestrel::sim
