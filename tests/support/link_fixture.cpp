/*
 * Sets up the program's shared state for tests that run without a device. SetUp resets that state,
 * registers in-memory views and selects a fake port that is already open. A test then drives the
 * program, reads the fields through view() and collects the sent commands with takeFrames().
 * TearDown resets the state again so nothing carries over to the next test.
 */
#include "support/link_fixture.h"

#include <fmt/format.h>

namespace kestrel::testing {

const std::vector<std::string>& registryKeys() {
    static const std::vector<std::string> keys = {
        "TXcmd",          "RXcmd",           "NoticeMSGview",      "errormsg",
        "ConnectStatus",  "ContainerView_MsgView", "ContrainerView_WaitView",
        "sID_value",      "ACK_value",       "AlarmLED_value",     "Torque_value",
        "MaxTemp_value",  "MinVolt_value",   "MaxVolt_value",      "MaxLoad_value",
        "Kp_value",       "Ki_value",        "Kd_value",           "OverTemp_value",
        "OverVolt_value", "OverLoad_value",  "CalibrationAngle_value", "StatusError_value",
        "StatusDetail_value", "PresentVolt_value", "PresentTemp_value", "PresentLoad_value",
        "_MsgContent",    "WaitContent",     "CloseButtonView",
    };
    return keys;
}

// Cuts the padding off a command block by its length byte: FF 05 91 0A FE followed by 45 zeros
// gives the first five bytes. A length larger than the block is capped at the block's size, and a
// block too short to have a length byte comes back unchanged.
Bytes frameOf(const Bytes& block) {
    if (block.size() < 2) return block;
    const std::size_t length = std::min<std::size_t>(block[1], block.size());
    return Bytes(block.begin(), block.begin() + static_cast<long>(length));
}

std::string hexText(const Bytes& bytes) {
    std::string out;
    // Two lowercase digits a byte with single spaces between, so FF 05 gives "ff 05" and no bytes
    // give an empty text.
    for (auto byte : bytes) out += (out.empty() ? "" : " ") + fmt::format("{:02x}", byte);
    return out;
}

void LinkFixture::SetUp() {
    app::resetProgramState();
    for (const auto& key : registryKeys()) {
        state::ObjectDictionaryArray.add(key, std::make_shared<platform::fakes::InMemoryView>());
    }
    state::ToolbarFlag = "";
    state::returnSTR = "";
    state::CancelConnectFlag = "";
    state::limitFlag = "";
    protocol::FunctionCMD = std::make_shared<protocol::Function>();
    app::appdelegate = std::make_shared<app::AppDelegate>();

    port = std::make_shared<platform::fakes::FakeSerialPort>("usb-test-if00", "/dev/ttyUSB0");
    port->reportOpen = false;  // opening here must not start a servo connection
    app::appdelegate->setSerialPort(port);
    port->open();
    state::SelectSerial = port;
}

void LinkFixture::TearDown() {
    app::resetProgramState();
}

platform::fakes::InMemoryView& LinkFixture::view(const std::string& key) {
    auto* found = state::ObjectDictionaryArray.find(key);
    if (!found) throw std::runtime_error("no view registered under " + key);
    // The cast is unchecked and holds because SetUp registers InMemoryView objects. A test that
    // puts another kind of view under a key must not fetch it here.
    return static_cast<platform::fakes::InMemoryView&>(*found);
}

std::vector<Bytes> LinkFixture::takeFrames() {
    std::vector<Bytes> frames;
    for (const auto& block : port->written) frames.push_back(frameOf(block));
    // Emptied so that the next call returns only what was sent after this one.
    port->written.clear();
    return frames;
}

}  // namespace kestrel::testing
