/*
 * Plays the controller board without a line or a thread. A test passes a command block to
 * handle(), which takes the code from byte 2 and the arguments from byte 3 on, updates the
 * registers or the position, and queues a framed reply with the same code. The test takes replies
 * from the queue and delivers them itself.
 */
#include "support/fake_mcu.h"

#include "protocol/mcu_contract.h"

namespace kestrel::testing {

namespace cmd = protocol::command;

FakeMcu::FakeMcu() {
    // item:        1  2  3  4   5   6   7    8    9  10  11  12  13  14  15  16  17  18  19  20
    registers = {0, 1, 2, 0, 1, 70, 60, 90, 300, 400, 0, 50, 12, 12, 12, -3, 0, 64, 74, 33, 8};
}

void FakeMcu::handle(const std::vector<std::uint8_t>& block) {
    if (block.size() < 4 || block[0] != protocol::kFrameStart) return;
    const std::uint8_t code = block[2];
    auto reply = [&](std::vector<std::uint8_t> body) {
        std::vector<std::uint8_t> frame = {protocol::kFrameStart, 0, code};
        frame.insert(frame.end(), body.begin(), body.end());
        frame.push_back(protocol::kFrameEnd);
        // Filled in last because it counts the whole frame: a three-byte body gives 3 + 3 + 1 = 7.
        frame[1] = static_cast<std::uint8_t>(frame.size());
        replies.push_back(frame);
    };
    switch (code) {
        case cmd::InitServo:
            reply({static_cast<std::uint8_t>(servos)});
            break;
        case cmd::ReadSetting: {
            // The remainder keeps the index within 0..20, so item 21 lands on the spare slot 0.
            const int value = registers[block[3] % 21];
            // High byte first: 300 goes out as 01 2C and -3 as FF FD.
            reply({block[3], static_cast<std::uint8_t>((value >> 8) & 0xFF), static_cast<std::uint8_t>(value & 0xFF)});
            break;
        }
        case cmd::WriteSetting: {
            const int raw = (block[4] << 8) | block[5];
            // Only the calibration angle is signed: FF FD is stored as -3, while in other items it
            // stays 65533.
            registers[block[3] % 21] = block[3] == protocol::item::CalibrationAngle ? static_cast<std::int16_t>(raw) : raw;
            reply({block[3]});
            break;
        }
        case cmd::RebootServo:
        case cmd::ResetServo:
            reply({});
            break;
        case cmd::SetPosition:
            position = (block[3] << 8) | block[4];
            break;
        case cmd::ReadPosition:
            reply({static_cast<std::uint8_t>(position >> 8), static_cast<std::uint8_t>(position & 0xFF)});
            break;
        default:
            break;
    }
}

}  // namespace kestrel::testing
