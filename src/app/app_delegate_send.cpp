// Writing command frames: the transmit monitor, the byte log and the write itself.

#include <fmt/format.h>

#include "app/app_delegate.h"
#include "app/connection_position_read.h"
#include "app/link_observer.h"
#include "app/servo_readings.h"
#include "platform/text_format.h"
#include "protocol/function.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "state/shared_state.h"

namespace kestrel::app {

using namespace state;

using platform::logf;

std::shared_ptr<AppDelegate> appdelegate;

namespace {
// Every command object sends through the controller that `appdelegate` holds at the
// moment of sending. Installed with this file, which every program that has a
// controller links, so no caller has to remember it.
const bool kFrameSinkInstalled = [] {
    protocol::setFrameSinkProvider([]() -> protocol::FrameSink* { return appdelegate.get(); });
    return true;
}();
}  // namespace

void resetProgramState() {
    state::resetSharedState();
    forgetSettingsRead();
    protocol::FunctionCMD.reset();
    appdelegate.reset();
    connectionPositionRead().portGone();
}

std::string AppDelegate::cmdlabel(std::uint8_t item) {
    // Items 1 to 14 are labelled by their field's registry key; item 15 by a name of
    // its own, not its field's key.
    if (item == protocol::item::CalibrationAngle) return "CalibrationAngle";
    if (item < protocol::item::FirstSetting || item > protocol::item::LastSetting) return {};
    return protocol::parameterItem(item)->fieldKey;
}

void AppDelegate::SendCMDtoMCU() {
    namespace cmd = protocol::command;
    const std::uint8_t code = SerialCMD[protocol::kFrameCodeIndex];
    // Without an open port nothing reaches the line; the answer of a write is not
    // looked at (a failed write is reported through the port's error callback). The
    // frame goes out before its byte lines and monitor text are made: the servo
    // answers meanwhile.
    const bool open = serialPort_ && serialPort_->isOpen();
    if (open) serialPort_->sendData(SerialCMD.data(), SerialCMD.size());

    std::string monitor;
    if (code == cmd::ReadSetting || code == cmd::WriteSetting) monitor = cmdlabel(SerialCMD[3]);
    monitor += "TX:";

    const std::size_t length = std::min<std::size_t>(SerialCMD[protocol::kFrameLengthIndex], SerialCMD.size());
    for (std::size_t i = 0; i < length; ++i) {
        platform::logAs(platform::LogDetail::Byte, "{:x}", SerialCMD[i]);
        monitor += fmt::format(" {:x}", SerialCMD[i]);
    }
    if (auto* tx = ObjectDictionaryArray.find("TXcmd")) tx->setText(monitor);
    const std::vector<std::uint8_t> frame(SerialCMD.begin(), SerialCMD.begin() + static_cast<std::ptrdiff_t>(length));
    SerialCMD.fill(0);
    notifyLinkObservers([&](LinkObserver& observer) { observer.frameSent(frame, open); });
}

}  // namespace kestrel::app
