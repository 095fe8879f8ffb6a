// Reply reception: each received block becomes a reply record; whole frames go to
// the decoder, broken ones restart the read chain.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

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


namespace {

// Broken blocks are logged as lines of this kind, a few a second (the repeat limit of
// the log): a noisy line breaks thousands of blocks a second.
constexpr const char* kBrokenBlockLines = "ContentArray";
// Of a broken block the log shows the first bytes and counts the rest: the noise of a
// bad line comes in blocks of many kilobytes.
constexpr std::size_t kBrokenBlockBytesShown = 64;

// The record in decimal, then the same bytes in hex. Made only for the whole frames
// the monitor line shows, never for the noise of a bad line.
std::string receiveMonitorText(const protocol::ReplyRecord& record, const std::vector<std::uint8_t>& data) {
    std::string text = "RX:";
    for (const auto& element : record) text += " " + element;
    for (std::uint8_t byte : data) text += fmt::format(" {:02x}", byte);
    return text;
}

// One line for the block: its bytes in hex, up to a length, and how many more it held.
bool logBrokenBlock(const std::vector<std::uint8_t>& data) {
    const std::size_t shown = std::min(data.size(), kBrokenBlockBytesShown);
    const std::size_t rest = data.size() - shown;
    return platform::logRepeated(kBrokenBlockLines, platform::LogDetail::Frame, "ContentArray={:02x}{}",
                                 fmt::join(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(shown), " "),
                                 rest ? fmt::format(" … and {} more bytes", rest) : std::string());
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
    ReceivedBlock note{data};
    note.wholeFrame = protocol::isWholeFrame(data);
    note.handled = CancelConnectFlag == "";
    // Only a whole frame's record is read (by the monitor and the decoder): the long
    // blocks of a noisy line never become one.
    const protocol::ReplyRecord record =
        note.handled && note.wholeFrame ? protocol::replyRecordOf(data) : protocol::ReplyRecord{};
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
        } else if (!data.empty() && data.front() == protocol::kFrameStart) {
            // The read started again goes unlogged with its block when that is left out.
            const platform::LeftOutWith restart(kBrokenBlockLines, !logBrokenBlock(data));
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
