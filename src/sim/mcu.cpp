/*
 * Turns one complete command frame into the bytes of its reply. answer() checks in a fixed order:
 * minimum size, the not-connected setting, a known code, the exact length, and whether a servo is
 * present. What passes goes to answerServoCommand(), which unpacks the parameters, calls the servo
 * model with the caller's time and packs the result through frame(). The model is held by
 * reference, so it must outlive the Mcu.
 */
#include "sim/mcu.h"

#include <algorithm>

#include "protocol/mcu_contract.h"

namespace kestrel::sim {

namespace cmd = protocol::command;
namespace error = protocol::error;
using Bytes = std::vector<std::uint8_t>;
using protocol::kFrameEnd;
using protocol::kFrameStart;

namespace {

// Register values travel high byte first. A negative value goes out in two's complement: -5
// becomes FF FB.
std::uint8_t high(int value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }
std::uint8_t low(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The length byte counts the whole frame: start, length, code and end make 4, plus the parameters.
// A setting reply with item, high and low byte therefore carries 7.
Bytes frame(std::uint8_t code, std::initializer_list<std::uint8_t> parameters) {
    Bytes out;
    out.reserve(parameters.size() + 4);
    out.push_back(kFrameStart);
    out.push_back(static_cast<std::uint8_t>(parameters.size() + 4));
    out.push_back(code);
    for (std::uint8_t parameter : parameters) out.push_back(parameter);
    out.push_back(kFrameEnd);
    return out;
}

Bytes errorReply(std::uint8_t code) { return frame(cmd::ErrorMessage, {code}); }

// The length each command must have.
int expectedLength(std::uint8_t code) {
    // No frame can have size -1, so answer() can tell an unknown code from a known one of the
    // wrong length.
    switch (code) {
        case cmd::InitServo:
        case cmd::ReleaseServo:
        case cmd::RebootServo:
        case cmd::ResetServo:
        case cmd::ReadPosition: return protocol::kLengthNoParameter;
        case cmd::ReadSetting: return protocol::kLengthRead;
        case cmd::WriteSetting: return protocol::kLengthWrite;
        case cmd::SetPosition: return protocol::kLengthSetPosition;
        case cmd::ErrorMessage: return protocol::kLengthErrorMessage;
        default: return -1;
    }
}

}  // namespace

Bytes Mcu::answer(const Bytes& command, double now) {
    if (command.size() < protocol::kLengthNoParameter) return errorReply(error::LengthError);
    // Tested before the code is looked at, so even an unknown command gets this byte; only a frame
    // that is too short gets a length error instead.
    if (setup_.notConnected) return {protocol::kNotConnectedNotice};

    const std::uint8_t code = command[protocol::kFrameCodeIndex];
    const int length = expectedLength(code);
    if (length < 0) return errorReply(error::CommandError);
    // answerServoCommand() reads parameters at fixed indexes with no size check of its own, so the
    // exact length must be settled here.
    if (static_cast<int>(command.size()) != length) return errorReply(error::LengthError);

    // Handled ahead of the test for zero servos, so that an empty bus is reported as a count of 0
    // and not as a lost connection.
    if (code == cmd::InitServo) {
        return frame(cmd::InitServo, {static_cast<std::uint8_t>(std::min(setup_.servos, 2))});
    }
    if (code == cmd::ErrorMessage) return {};  // a report to the MCU: nothing to answer
    if (setup_.servos == 0) return errorReply(error::LostServoConnection);
    return answerServoCommand(command, now);
}

Bytes Mcu::answerServoCommand(const Bytes& command, double now) {
    const std::uint8_t code = command[protocol::kFrameCodeIndex];
    switch (code) {
        case cmd::ReadSetting: {
            const int item = command[3];
            if (item < protocol::item::FirstSetting || item > protocol::item::Last)
                return errorReply(error::SettingOverRange);
            // The servo model is not called for these items, so a failing read does not advance
            // its time.
            if (setup_.errorItems.count(item)) return errorReply(error::Timeout);
            const int value = servo_.read(item, now);
            return frame(cmd::ReadSetting, {static_cast<std::uint8_t>(item), high(value), low(value)});
        }
        case cmd::WriteSetting: {
            const int item = command[3];
            // Joined as an unsigned number first: FF FB gives 65531, which the cast below turns
            // into -5 for the calibration angle. Without the cast the range check would refuse it.
            int value = (command[4] << 8) | command[5];
            // The calibration angle is signed: a high byte of 0xFF marks a negative value.
            if (item == protocol::item::CalibrationAngle) value = static_cast<std::int16_t>(value);
            if (!servo_.write(item, value, now)) return errorReply(error::SettingOverRange);
            return frame(cmd::WriteSetting, {static_cast<std::uint8_t>(item)});
        }
        case cmd::ReleaseServo:
            servo_.releaseTorque(now);
            return frame(cmd::ReleaseServo, {});
        case cmd::RebootServo:
            servo_.reboot(now);
            return frame(cmd::RebootServo, {});
        case cmd::ResetServo:
            servo_.factoryReset(now);
            return frame(cmd::ResetServo, {});
        case cmd::SetPosition: {
            const int position = (command[3] << 8) | command[4];
            if (!servo_.setPosition(position, now)) return errorReply(error::SettingOverRange);
            return frame(cmd::SetPosition, {});
        }
        case cmd::ReadPosition: {
            const int position = servo_.position(now);
            return frame(cmd::ReadPosition, {high(position), low(position)});
        }
        // Reached only if a code is added to expectedLength() without a case here.
        default:
            return errorReply(error::CommandError);
    }
}

}  // namespace kestrel::sim
