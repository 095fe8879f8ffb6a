// Building command frames in the shared buffer and sending them.

#include "platform/text_format.h"
#include "protocol/command_block.h"
#include "protocol/frame_sink.h"
#include "protocol/function.h"
#include "protocol/mcu_contract.h"
#include "state/shared_state.h"

namespace kestrel::protocol {

using state::SerialCMD;

std::shared_ptr<Function> FunctionCMD;

namespace {

// The provider is made on first use, so it can be installed during static initialisation in any
// order.
FrameSinkProvider& sinkProvider() {
    static FrameSinkProvider provider;
    return provider;
}

void buildFrame(std::uint8_t code, std::initializer_list<std::uint8_t> parameters) {
    // Replaces the whole buffer, so no bytes of an earlier, longer frame remain behind the new end
    // byte.
    SerialCMD = commandBlock(code, parameters);
}

// Meant for values from 0 to 65535: 600 gives 2 here and 88 from lowByte. Division rounds toward
// zero, so negative values do not split into two's complement: -1 would give 0 and 255.
std::uint8_t highByte(std::int32_t value) { return static_cast<std::uint8_t>(value / 256); }
std::uint8_t lowByte(std::int32_t value) { return static_cast<std::uint8_t>(value % 256); }

}  // namespace

CommandBlock commandBlock(std::uint8_t code, std::initializer_list<std::uint8_t> parameters) {
    // Zeroed at the start, because the bytes after the end byte must be zeros.
    CommandBlock block{};
    std::size_t i = 0;
    block[i++] = kFrameStart;
    // The length counts the whole frame: start, length, code and end byte make 4, so three
    // parameters give 7. At most 46 parameters fit into the 50 bytes.
    block[i++] = static_cast<std::uint8_t>(4 + parameters.size());
    block[i++] = code;
    for (auto byte : parameters) block[i++] = byte;
    block[i] = kFrameEnd;
    return block;
}

void setFrameSinkProvider(FrameSinkProvider provider) { sinkProvider() = std::move(provider); }

// The provider is asked on each call, so a replaced controller is picked up at the next frame.
FrameSink* currentFrameSink() { return sinkProvider() ? sinkProvider()() : nullptr; }

void Function::send() {
    if (auto* sink = currentFrameSink()) {
        sink->SendCMDtoMCU();
    } else {
        // No controller to send through yet: the frame must not outlive the call.
        SerialCMD.fill(0);
    }
}

void Function::Init_Servo() {
    buildFrame(command::InitServo, {});
    send();
}

void Function::ReadServoSettingValue(std::uint8_t item) {
    buildFrame(command::ReadSetting, {item});
    send();
}

void Function::WriteServoSettingValue(std::uint8_t item, std::int32_t value) {
    std::uint8_t high, low;
    if (item == item::CalibrationAngle) {
        // The calibration angle is signed: sign byte, then the low byte in two's complement.
        high = value < 0 ? 0xFF : 0x00;
        // For example, -5 is sent as FF FB and 5 as 00 05.
        low = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF);
    } else {
        high = highByte(value);
        low = lowByte(value);
    }
    buildFrame(command::WriteSetting, {item, high, low});

    std::string bytes;
    // The log line is read from the shared buffer, so it has to be made before send(), after which
    // the buffer is cleared.
    for (std::size_t i = 0; i < kLengthWrite; ++i) bytes += fmt::format("{:x} ", SerialCMD[i]);
    platform::logAs(platform::LogDetail::Frame, "CMD={}", bytes);
    send();
}

void Function::Release_Servo() {
    buildFrame(command::ReleaseServo, {});
    send();
}

void Function::Reboot_Servo() {
    buildFrame(command::RebootServo, {});
    send();
}

void Function::ResetServotoDefaultSetting() {
    buildFrame(command::ResetServo, {});
    send();
}

void Function::SetServoPosition(std::int32_t position) {
    // Only the low 16 bits are sent, high byte first: 300 goes out as 1 and 44.
    buildFrame(command::SetPosition, {static_cast<std::uint8_t>((position >> 8) & 0xFF),
                                      static_cast<std::uint8_t>(position & 0xFF)});
    send();
}

void Function::ReadServoPosition() {
    buildFrame(command::ReadPosition, {});
    send();
}

void Function::ErrorMessageReturn(std::int32_t code) {
    // Only the codes 1 to 3 are written; any other leaves the cleared buffer's zero.
    const std::uint8_t byte = (code >= 1 && code <= 3) ? static_cast<std::uint8_t>(code) : 0x00;
    buildFrame(command::ErrorMessage, {byte});
    send();
}

}  // namespace kestrel::protocol
