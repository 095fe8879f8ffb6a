// The reply decoder: dispatch by command code, and the detection, write
// acknowledgement, reboot/reset, position and error replies.

#include "platform/alert.h"
#include "platform/text_format.h"
#include "protocol/diagnose_offer.h"
#include "protocol/error_messages.h"
#include "protocol/function.h"
#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"
#include "protocol/reply_layout.h"
#include "protocol/reply_reading.h"
#include "protocol/status_decoding.h"
#include "state/shared_state.h"

namespace kestrel::protocol {

using platform::localized;
using platform::logf;
using platform::logLine;

namespace {

void setViewText(const char* key, const std::string& text) {
    // A view that is not registered is passed over, so decoding works without the window.
    if (auto* view = state::ObjectDictionaryArray.find(key)) view->setText(text);
}

void showOkAlert(const std::string& message, const std::string& informative,
                 platform::AlertIcon icon = platform::AlertIcon::Warning) {
    platform::services().alerts->runModal({message, informative, {"OK"}, icon});
    logLine("OK");
}

// The no-servo alert; beside OK it offers the connection doctor when the program has
// one. True when the user chose it.
bool showNoServoAlert(const std::string& informative) {
    platform::Alert alert{localized("Error"), informative, {"OK"}, platform::AlertIcon::Warning};
    if (diagnoseOffered()) alert.buttons.push_back(localized("doctor_diagnose_button"));
    // The second button counts only if it was really added; otherwise there is no doctor to
    // choose.
    const bool diagnose = platform::services().alerts->runModal(alert) == platform::kAlertSecondButton &&
                          alert.buttons.size() > 1;
    logLine(diagnose ? "Diagnose" : "OK");
    return diagnose;
}

}  // namespace

// Checks the record's length against its layout, then picks the branch by the command code in
// decimal text. The result is a text to report, "Null" for a code without a layout, or nothing.
// Several branches also change shared state or send the next read.
std::optional<std::string> Function::returnErrorCode(const ReplyRecord& record) {
    if (record.size() <= kFrameCodeIndex) return std::nullopt;
    const std::string& code = record[kFrameCodeIndex];

    const std::size_t needed = requiredReplyElements(code);
    if (needed == 0) return "Null";
    // The branches below index elements 3 and 4 without checks of their own and rely on this one.
    if (record.size() < needed) {
        // A noisy line can make such frames by the hundred: held to a few a second.
        platform::logRepeated("Reply with code … ignored", platform::LogDetail::Problem,
                              "Reply with code {} ignored: {} elements, its layout needs {}", code, record.size(),
                              needed);
        return std::nullopt;
    }

    if (code == "144") return takeInDetectionReply(record);
    if (code == "145") return takeInReadReply(*this, record);
    if (code == "146") {
        // Other acknowledgements pass without a word; only one with "15" in element 3 brings up
        // the alert.
        if (record[3] == "15") showOkAlert(localized("SetOK"), "", platform::AlertIcon::Information);
        return std::nullopt;
    }
    if (code == "249") {
        const std::string message = mcuErrorMessage(record[3]);
        setViewText("errormsg", message);
        platform::logLineAs(platform::LogDetail::Problem, message);
        return message;
    }
    // Nothing to do, but it must return here, or it would fall through to the read at the end.
    if (code == "150") return std::nullopt;
    if (code == "151") {
        // High byte first: elements "2" and "88" give 2 * 256 + 88 = 600.
        const std::int32_t position = leadingInt32(record[3]) * 256 + leadingInt32(record[4]);
        const std::string result = std::to_string(position);
        platform::logLineAs(platform::LogDetail::Frame, result);
        state::ToolbarFlag = "UpdateMotorValue";
        return result;
    }
    // "148" reboot, "149" factory reset: show the servo's settings as they now are.
    ReadServoSettingValue(1);
    return std::nullopt;
}

// Sets the connection flags and the message by the servo count, then brings the status line and
// wait view up to date whatever the count was. A count other than "0", "1" or "2" leaves the flags
// alone and returns nothing.
std::optional<std::string> Function::takeInDetectionReply(const ReplyRecord& record) {
    logLine(record[2]);
    const std::string& count = record[3];
    std::optional<std::string> result;
    bool diagnose = false;
    if (count == "0") {
        result = localized("no_servo");
        // The flags change only after the user has closed the alert.
        diagnose = showNoServoAlert(*result);
        state::CanUseKestrel = "fail";
        state::ToolbarFlag = "MotorInitFail";
        setViewText("errormsg", *result);
    } else if (count == "1") {
        // Success is an empty text, which callers can tell from no result at all.
        result = "";
        state::CanUseKestrel = "true";
        state::ToolbarFlag = "MotorInitOK";
        setViewText("errormsg", "");
        // The flags are set before this read goes out, so they already say connected when its
        // reply is decoded.
        ReadServoSettingValue(1);
    } else if (count == "2") {
        result = localized("there_are_more_than_one_servo");
        state::CanUseKestrel = "fail";
        state::ToolbarFlag = "MotorInitFail";
        setViewText("errormsg", *result);
    }
    // No port may be selected; the status line then ends without a name.
    const std::string portName = state::SelectSerial ? state::SelectSerial->name() : std::string();
    setViewText("ConnectStatus", localized("COM_Connect_P1") + portName);
    if (auto* wait = state::ObjectDictionaryArray.find("ContrainerView_WaitView")) wait->setHidden(true);
    // Comes last, so that the doctor opens with the flags set and the wait view hidden.
    if (diagnose) openDiagnosis();
    return result;
}

}  // namespace kestrel::protocol
