#pragma once
// What the program and the MCU agree on: the line, the frame layout, the command
// codes, the item numbers and the error codes. The simulator speaks from the same
// constants, so the two sides cannot drift apart.

#include <cstddef>
#include <cstdint>

namespace kestrel::protocol {

// The serial line: 115200 baud, 8N1, no flow control, raw.
constexpr int kBaudRate = 115200;

// Every command goes out as one 50-byte block: the frame, then zeros.
constexpr std::size_t kCommandBlockSize = 50;

// Frame layout: start byte, length L (start to end byte, both included), command
// code, parameters, end byte. Replies are built the same way.
constexpr std::uint8_t kFrameStart = 0xFF;
constexpr std::uint8_t kFrameEnd = 0xFE;
constexpr std::size_t kFrameLengthIndex = 1;
constexpr std::size_t kFrameCodeIndex = 2;
constexpr std::size_t kMinFrameLength = 3;  // FF L FE: the shortest frame that can close
// No frame, in either direction, is longer than the command block that carries it.
constexpr std::size_t kMaxFrameLength = kCommandBlockSize;

// A single 0x00, alone in one delivery: the MCU reports that no servo is connected.
constexpr std::uint8_t kNotConnectedNotice = 0x00;

namespace command {
constexpr std::uint8_t InitServo = 0x90;           // look for servos; reply FF 05 90 n FE
constexpr std::uint8_t ReadSetting = 0x91;         // read item; reply FF 07 91 item hi lo FE
constexpr std::uint8_t WriteSetting = 0x92;        // write item; reply 0x92 frame, element 3 = item
constexpr std::uint8_t ReleaseServo = 0x93;        // release torque; no reply looked at
constexpr std::uint8_t RebootServo = 0x94;         // reboot; reply a 0x94 frame
constexpr std::uint8_t ResetServo = 0x95;          // factory reset; reply a 0x95 frame
constexpr std::uint8_t SetPosition = 0x96;         // move; a reply is ignored
constexpr std::uint8_t ReadPosition = 0x97;        // reply FF 06 97 hi lo FE
constexpr std::uint8_t ErrorMessage = 0xF9;        // error report; reply of any failed command
}  // namespace command

// Frame lengths of the commands.
constexpr std::uint8_t kLengthNoParameter = 4;
constexpr std::uint8_t kLengthRead = 5;
constexpr std::uint8_t kLengthWrite = 7;
constexpr std::uint8_t kLengthSetPosition = 6;
constexpr std::uint8_t kLengthErrorMessage = 5;

// Reply lengths the program reads.
constexpr std::uint8_t kReplyLengthInit = 5;
constexpr std::uint8_t kReplyLengthRead = 7;
constexpr std::uint8_t kReplyLengthPosition = 6;
constexpr std::uint8_t kReplyLengthError = 5;

// Detection reply counts.
constexpr std::uint8_t kNoServo = 0;
constexpr std::uint8_t kOneServo = 1;
constexpr std::uint8_t kTwoOrMoreServos = 2;

// Parameter items: 1..15 settings (read and write), 16..20 live values (read only).
namespace item {
constexpr int ServoId = 1;
constexpr int ReplyPolicy = 2;
constexpr int AlarmLedPolicy = 3;
constexpr int TorquePolicy = 4;
constexpr int MaxTemperature = 5;
constexpr int MinVoltage = 6;
constexpr int MaxVoltage = 7;
constexpr int MaxLoad = 8;
constexpr int Kp = 9;
constexpr int Ki = 10;
constexpr int Kd = 11;
constexpr int OverTemperaturePeriod = 12;
constexpr int OverVoltagePeriod = 13;
constexpr int OverLoadPeriod = 14;
constexpr int CalibrationAngle = 15;
constexpr int StatusError = 16;
constexpr int StatusDetail = 17;
constexpr int PresentVoltage = 18;
constexpr int PresentTemperature = 19;
constexpr int PresentLoad = 20;

constexpr int FirstSetting = 1;
constexpr int LastSetting = 15;
constexpr int FirstStatus = 16;
constexpr int Last = 20;
}  // namespace item

// Items whose value is 16 bits wide (high and low byte); the others use the low byte.
constexpr bool isSixteenBitItem(int number) { return number >= item::MaxLoad && number <= item::Kd; }

// Error codes of the FF 05 F9 e FE reply.
namespace error {
constexpr std::uint8_t CommandError = 0;
constexpr std::uint8_t Timeout = 1;
constexpr std::uint8_t LengthError = 2;
constexpr std::uint8_t SettingOverRange = 3;
constexpr std::uint8_t LostServoConnection = 4;
}  // namespace error

// Positions run from 0 to 1023 over 300 degrees of travel.
constexpr int kMinPosition = 0;
constexpr int kMaxPosition = 1023;

// Status error bits (item 16) and detail bits (item 17).
// The program lists the error bits and detail bits 4..7 with the help texts of the
// strings table; bit 4 of the error byte is reserved and never listed.
namespace status {
constexpr std::uint8_t VoltageOutOfRange = 0x01;
constexpr std::uint8_t PositionOutOfRange = 0x02;
constexpr std::uint8_t OverTemperature = 0x04;
constexpr std::uint8_t InvalidPacket = 0x08;
constexpr std::uint8_t ErrorReserved = 0x10;
constexpr std::uint8_t OverLoad = 0x20;
constexpr std::uint8_t DriverFault = 0x40;
constexpr std::uint8_t SettingsMemoryError = 0x80;

constexpr std::uint8_t DetailMoving = 0x10;
constexpr std::uint8_t DetailInPosition = 0x20;
constexpr std::uint8_t DetailTorqueOn = 0x40;
constexpr std::uint8_t DetailShutDown = 0x80;
}  // namespace status

}  // namespace kestrel::protocol
