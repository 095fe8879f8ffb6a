// Feeds arbitrary blocks, one after another, into the receive handler with the reply
// decoder behind it. The input is a sequence of blocks, each a length byte followed by
// up to that many bytes; the first byte also picks the state the link starts in.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/app_delegate.h"
#include "platform/fakes/fakes.h"
#include "protocol/function.h"
#include "state/shared_state.h"

using namespace kestrel;

namespace {

const char* const kViews[] = {
    "TXcmd", "RXcmd", "NoticeMSGview", "errormsg", "ConnectStatus", "ContainerView_MsgView",
    "ContrainerView_WaitView", "sID_value", "ACK_value", "AlarmLED_value", "Torque_value", "MaxTemp_value",
    "MinVolt_value", "MaxVolt_value", "MaxLoad_value", "Kp_value", "Ki_value", "Kd_value", "OverTemp_value",
    "OverVolt_value", "OverLoad_value", "CalibrationAngle_value", "StatusError_value", "StatusDetail_value",
    "PresentVolt_value", "PresentTemp_value", "PresentLoad_value", "_MsgContent", "WaitContent", "CloseButtonView",
};

struct Link {
    Link() {
        for (const char* key : kViews) {
            state::ObjectDictionaryArray.add(key, std::make_shared<platform::fakes::InMemoryView>());
        }
        protocol::FunctionCMD = std::make_shared<protocol::Function>();
        app::appdelegate = std::make_shared<app::AppDelegate>();
        port = std::make_shared<platform::fakes::FakeSerialPort>("usb-fuzz", "/dev/fuzz");
        port->reportOpen = false;
        app::appdelegate->setSerialPort(port);
        port->open();
        state::SelectSerial = port;
    }

    void startState(std::uint8_t selector) {
        state::CancelConnectFlag = (selector & 0x01) ? std::optional<std::string>("disconnect") : std::string();
        state::limitFlag = (selector & 0x02) ? "MouseIn" : "";
        static const char* const markers[] = {"", "16", "17", "18", "19", "20"};
        protocol::FunctionCMD->OnlyReadFlag = markers[(selector >> 2) % 6];
        if (selector & 0x80) protocol::FunctionCMD->OnlyReadFlag.reset();
        state::ToolbarFlag = "";
    }

    platform::fakes::FakeServices fakes;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Link link;
    if (size == 0) return 0;
    link.startState(data[0]);

    std::size_t at = 1;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        ++at;
        link.port->receive(std::vector<std::uint8_t>(data + at, data + at + length));
        at += length;
    }
    link.port->written.clear();
    link.fakes.log->lines.clear();
    // Each input starts a new second of the log's repeat limit, so its broken blocks
    // are logged again rather than only counted.
    link.fakes.log->advance(std::chrono::seconds(1));
    link.fakes.alerts->shown.clear();
    return 0;
}
