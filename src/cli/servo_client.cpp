/*
 * Carries out servo operations by sending one command over the link and waiting for the reply with
 * the same code. Item reads and writes also check the item number in the reply, reboot and reset
 * wait for their confirmation, and move and relax accept silence. detect alone repeats its
 * command, since the controller may still be starting.
 */
#include "cli/servo_client.h"

#include <fmt/format.h>

#include <algorithm>

#include "cli/exit_status.h"
#include "platform/text_format.h"
#include "protocol/item_value.h"
#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"

namespace kestrel::cli {

namespace cmd = protocol::command;
using platform::localized;

namespace {

// How often detection is repeated while the MCU may still be starting up.
constexpr std::chrono::milliseconds kDetectRepeat{250};
// How long to listen for an answer that the MCU need not send.
constexpr std::chrono::milliseconds kOptionalAnswerTime{150};

// Keeps the low eight bits of the number the element starts with, so 255 stays 255 and 256 becomes
// 0.
std::uint8_t byteOf(const std::string& element) {
    return static_cast<std::uint8_t>(protocol::leadingInt32(element) & 0xFF);
}

}  // namespace

// Waits for the reply whose element 3 is `item`, and fails through the link when none comes in
// time.
protocol::ReplyRecord ServoClient::awaitItemReply(std::uint8_t code, int item) {
    // One deadline for the whole wait: replies passed over use up the time and do not restart it.
    const auto deadline = ServoLink::Clock::now() + link_.timeout();
    const std::string wanted = std::to_string(item);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ServoLink::Clock::now());
        if (left.count() <= 0) link_.failNoAnswer(code);
        auto reply = link_.awaitReplyFor(code, left);
        if (!reply) link_.failNoAnswer(code);
        // A late answer for another item is passed over.
        if ((*reply)[3] == wanted) return *reply;
    }
}

// Asks again every 250 ms or so until a count arrives. The time allowed is the settle time plus
// one normal timeout, 5000 + 1000 ms with the defaults in the help.
int ServoClient::detect() {
    const auto deadline = ServoLink::Clock::now() + settle_ + link_.timeout();
    for (;;) {
        link_.command().Init_Servo();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ServoLink::Clock::now());
        // At least 1 ms even when the time is up, so a request just sent still gets a short wait;
        // at most kDetectRepeat, so the next request is not held back.
        const auto wait = std::clamp(left, std::chrono::milliseconds(1), kDetectRepeat);
        if (auto reply = link_.awaitReplyFor(cmd::InitServo, wait)) return protocol::leadingInt32((*reply)[3]);
        if (ServoLink::Clock::now() >= deadline) link_.failNoAnswer(cmd::InitServo);
    }
}

// Separate from requireOneServo, so that a caller can look at a count without an exception. A
// count outside the known three is a servo error, not a wrong number of servos.
std::optional<ServoCountProblem> servoCountProblem(int count) {
    if (count == protocol::kOneServo) return std::nullopt;
    if (count == protocol::kNoServo) return ServoCountProblem{ExitStatus::ServoCount, localized("no_servo")};
    if (count == protocol::kTwoOrMoreServos) {
        return ServoCountProblem{ExitStatus::ServoCount, localized("there_are_more_than_one_servo")};
    }
    return ServoCountProblem{ExitStatus::ServoError, fmt::format("the controller gave an unknown servo count: {}", count)};
}

void ServoClient::requireOneServo() {
    if (const auto problem = servoCountProblem(detect())) fail(problem->status, problem->text);
}

std::int32_t ServoClient::readItem(int item) {
    link_.command().ReadMotorParameter(item);
    const auto reply = awaitItemReply(cmd::ReadSetting, item);
    return protocol::readReplyValue(item, byteOf(reply[4]), byteOf(reply[5]));
}

std::vector<std::pair<int, std::int32_t>> ServoClient::readItems(const std::vector<int>& items) {
    std::vector<std::pair<int, std::int32_t>> values;
    values.reserve(items.size());
    for (int number : items) values.emplace_back(number, readItem(number));
    return values;
}

void ServoClient::writeItem(int item, std::int32_t value) {
    link_.command().WriteServoSettingValue(static_cast<std::uint8_t>(item), value);
    // The reply only confirms the write; the value is not read back here.
    awaitItemReply(cmd::WriteSetting, item);
}

std::int32_t ServoClient::readPosition() {
    link_.command().ReadServoPosition();
    const auto reply = link_.awaitReply(cmd::ReadPosition);
    // Two bytes, the high one first: 2 and 88 give 2 * 256 + 88 = 600.
    return protocol::leadingInt32(reply[3]) * 256 + protocol::leadingInt32(reply[4]);
}

void ServoClient::awaitOptionalAnswer(std::uint8_t code) {
    // The result is ignored, so silence is no failure. A timeout shorter than 150 ms shortens this
    // wait too.
    link_.awaitReplyFor(code, std::min(kOptionalAnswerTime, link_.timeout()));
}

// Returns without waiting for the servo to arrive; a caller that needs that has to read the
// position.
void ServoClient::move(std::int32_t position) {
    link_.command().SetServoPosition(position);
    awaitOptionalAnswer(cmd::SetPosition);
}

void ServoClient::relax() {
    link_.command().Release_Servo();
    awaitOptionalAnswer(cmd::ReleaseServo);
}

void ServoClient::reboot() {
    link_.command().Reboot_Servo();
    link_.awaitReply(cmd::RebootServo);
}

void ServoClient::factoryReset() {
    link_.command().ResetServotoDefaultSetting();
    link_.awaitReply(cmd::ResetServo);
}

}  // namespace kestrel::cli
