#pragma once
// The servo command object. Each command operation builds its frame in the shared
// command buffer and sends it at once through the frame sink (frame_sink.h), the
// application controller that owns the serial port; the instance held in FunctionCMD
// also decodes replies.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::protocol {

using ReplyRecord = std::vector<std::string>;

class Function {
public:
    // Command operations.
    void Init_Servo();
    void ReadServoSettingValue(std::uint8_t item);
    void WriteServoSettingValue(std::uint8_t item, std::int32_t value);
    void Release_Servo();
    void Reboot_Servo();
    void ResetServotoDefaultSetting();
    void SetServoPosition(std::int32_t position);
    void ReadServoPosition();
    void ErrorMessageReturn(std::int32_t code);

    // Parameter map: read item 1..20, write item 1..15 from its editor field.
    void ReadMotorParameter(std::int32_t item);
    void WriteMotorParameter(std::int32_t item);

    // Reply decoder: acts on one whole reply frame and returns the decoder result.
    std::optional<std::string> returnErrorCode(const ReplyRecord& record);

    // Read-chain marker: which status item the chain asked for last.
    std::optional<std::string> OnlyReadFlag;

private:
    void send();
    std::optional<std::string> takeInDetectionReply(const ReplyRecord& record);
};

// The shared command object, made at launch; the only one that decodes replies.
extern std::shared_ptr<Function> FunctionCMD;

}  // namespace kestrel::protocol
