// Reply reception: each received block becomes a reply record; whole frames go to
// the decoder, broken ones restart the read chain.

#include <fmt/format.h>

#include "app/app_delegate.h"
#include "app/connection_position_read.h"
#include "app/link_observer.h"
#include "app/servo_readings.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "protocol/leading_integer.h"
#include "protocol/mcu_contract.h"
#include "protocol/reply_layout.h"
#include "protocol/reply_reading.h"
#include "protocol/reply_frame.h"
#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;
using protocol::FunctionCMD;

using platform::describeList;
using platform::logf;

namespace {

// Records longer than this are broken blocks from a noisy line, never a frame: their
// record is logged once rather than once per element, so that a long block cannot
// flood the log (the per-element lines would grow with the square of its length).
constexpr std::size_t kMaxRecordLoggedPerElement = 64;

// The record in decimal, then the same bytes in hex. Made only for the whole frames
// the monitor line shows, never for the noise of a bad line.
std::string receiveMonitorText(const protocol::ReplyRecord& record, const std::vector<std::uint8_t>& data) {
    std::string text = "RX:";
    for (const auto& element : record) text += " " + element;
    for (std::uint8_t byte : data) text += fmt::format(" {:02x}", byte);
    return text;
}

void logBrokenFrame(const protocol::ReplyRecord& record) {
    const std::string recordText = describeList(record);
    const bool perElement = record.size() <= kMaxRecordLoggedPerElement;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (perElement || i == 0) {
            const auto kind = i == 0 ? platform::LogDetail::Frame : platform::LogDetail::Byte;
            platform::logAs(kind, "ContentArray={}", recordText);
        }
        platform::logAs(platform::LogDetail::Byte, "out {}", i);
    }
}

// The item the decoder will take a read reply as: -1 when it is no read reply or the
// decoder drops it (a dial drag), 0 when it matches no item.
int readItemBeforeDecoding(const protocol::ReplyRecord& record) {
    if (!FunctionCMD || record.size() < protocol::requiredReplyElements("145")) return -1;
    if (record[protocol::kFrameCodeIndex] != "145" || limitFlag != "") return -1;
    return protocol::readReplyItem(record, FunctionCMD->OnlyReadFlag);
}

}  // namespace

void AppDelegate::serialPortDidReceiveData(platform::SerialPort&, const std::vector<std::uint8_t>& data) {
    protocol::ReplyRecord record;
    record.reserve(data.size());
    for (std::uint8_t byte : data) record.push_back(std::to_string(byte));

    ReceivedBlock note{data};
    note.wholeFrame = protocol::isWholeFrame(record);
    note.handled = CancelConnectFlag == "";
    if (note.handled && note.wholeFrame) note.readItem = readItemBeforeDecoding(record);
    notifyLinkObservers([&](LinkObserver& observer) { observer.blockReceived(note); });

    if (note.handled) {
        if (note.wholeFrame) {
            if (auto* rx = ObjectDictionaryArray.find("RXcmd")) rx->setText(receiveMonitorText(record, data));
            if (FunctionCMD) {
                returnSTR = FunctionCMD->returnErrorCode(record);
                noteSettingRead(record, returnSTR);
                note.endedConnectionChain = connectionPositionRead().afterReply(record, note.readItem);
            }
        } else if (!record.empty() && record.front() == "255") {
            logBrokenFrame(record);
            if (FunctionCMD) FunctionCMD->ReadMotorParameter(1);
        }
        // A block without the start byte in front is dropped.
    }

    if (data.size() == 1 && data[0] == protocol::kNotConnectedNotice) {
        if (auto* status = ObjectDictionaryArray.find("ConnectStatus")) {
            status->setText(platform::localized("Not_connect"));
        }
        clearSettingFields();
    }
    notifyLinkObservers([&](LinkObserver& observer) { observer.blockTakenIn(note); });
}

}  // namespace kestrel::app
