// Taking in parameter-read replies: the field texts, the last-read table, the status
// lists and the next read of the chain.

#include <fmt/format.h>

#include "platform/text_format.h"
#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "protocol/reply_reading.h"
#include "protocol/status_decoding.h"
#include "state/shared_state.h"

namespace kestrel::protocol {

using platform::describeList;
using platform::logf;
using platform::logLine;

namespace {

platform::View* field(const char* key) { return state::ObjectDictionaryArray.find(key); }

void setFieldText(const char* key, const std::string& text) {
    if (auto* view = field(key)) view->setText(text);
}

// The text a setting item shows (the shared reading of a reply); the calibration
// angle also logs its sign bit.
std::string settingValueText(int number, const ReplyRecord& record) {
    if (number == item::CalibrationAngle) {
        platform::logAs(platform::LogDetail::Byte, "{:x}", leadingInt32(record[5]) & 0x80);
    }
    return readReplyValueText(number, record);
}

void takeInSettingItem(Function& decoder, int number, const ReplyRecord& record) {
    const ParameterItem* entry = parameterItem(number);
    if (auto* view = field(entry->fieldKey)) {
        view->setText(settingValueText(number, record));
        if (entry->lastReadKey) state::textFieldValue[entry->lastReadKey] = view->text();
    } else if (number == item::CalibrationAngle) {
        settingValueText(number, record);  // keeps the sign-bit log line
    }
    if (number == item::CalibrationAngle) decoder.OnlyReadFlag = "16";
    decoder.ReadMotorParameter(number + 1);
}

bool torquePolicyZero() {
    const auto* torque = field("Torque_value");
    return torque && torque->text() == "0";
}

void takeInStatusItem(Function& decoder, int number, const ReplyRecord& record) {
    const std::string recordText = describeList(record);
    const int byte = leadingInt32(record[5]);
    switch (number) {
        case item::StatusError: {
            decoder.OnlyReadFlag = "17";
            platform::logAs(platform::LogDetail::Frame, "StatusError={}", recordText);
            const auto list = statusErrorList(byte);
            state::ErrorMsgShowToMegView["Error"] = list.list;
            setFieldText("StatusError_value", fmt::format("{} Items", list.count));
            break;
        }
        case item::StatusDetail: {
            decoder.OnlyReadFlag = "18";
            platform::logAs(platform::LogDetail::Frame, "StatusDetail={}", recordText);
            const auto list = statusDetailList(byte, torquePolicyZero());
            state::ErrorMsgShowToMegView["Detail"] = list.list;
            setFieldText("StatusDetail_value", fmt::format("{} Items", list.count));
            break;
        }
        case item::PresentVoltage:
            decoder.OnlyReadFlag = "19";
            platform::logAs(platform::LogDetail::Frame, "PresentVolt={}", recordText);
            setFieldText("PresentVolt_value", record[5]);
            break;
        case item::PresentTemperature:
            decoder.OnlyReadFlag = "20";
            platform::logAs(platform::LogDetail::Frame, "PresentTemp={}", recordText);
            setFieldText("PresentTemp_value", record[5]);
            break;
        default:  // item 20 ends the chain
            platform::logAs(platform::LogDetail::Frame, "PresentLoad={}", recordText);
            setFieldText("PresentLoad_value", record[5]);
            return;
    }
    decoder.ReadMotorParameter(number + 1);
}

}  // namespace

std::optional<std::string> takeInReadReply(Function& decoder, const ReplyRecord& record) {
    // While the dial is dragged, read replies are dropped and the chain stops here.
    if (state::limitFlag != "") return std::nullopt;

    const int number = readReplyItem(record, decoder.OnlyReadFlag);
    if (number >= item::FirstSetting && number <= item::LastSetting) {
        takeInSettingItem(decoder, number, record);
        return "Read Servo Setting Value Success";
    }
    if (number >= item::FirstStatus) {
        takeInStatusItem(decoder, number, record);
        return "Read Servo Setting Value Success";
    }
    decoder.OnlyReadFlag = "";
    setFieldText("StatusError_value", record[5]);
    // A noisy line can make such replies by the hundred: their two lines go through
    // the repeat limit together.
    if (platform::logRepeated("Error=", platform::LogDetail::Problem, "Error={}", describeList(record))) {
        platform::logLineAs(platform::LogDetail::Problem, "Read Error!");
    }
    return "Read Servo Setting Value Success";
}

}  // namespace kestrel::protocol
