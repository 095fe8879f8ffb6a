// A whole connection against a fake MCU: detection, the read chain of items 1 to 20
// and the write burst of items 1 to 15 with its one "SetOK" alert.

#include <gtest/gtest.h>

#include "support/fake_mcu.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

class ServoExchange : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        fakes.strings->entries["SetOK"] = "Written";
        port->onWrite = [this](const Bytes& block) { mcu.handle(block); };
    }

    // Delivers the MCU's replies one block each, as the port would, until it is quiet.
    void deliverReplies() {
        while (!mcu.replies.empty()) {
            const Bytes reply = mcu.replies.front();
            mcu.replies.pop_front();
            receive(reply);
        }
    }

    FakeMcu mcu;
};

TEST_F(ServoExchange, DetectionReadChainAndWriteBurst) {
    app::FunctionCMD->Init_Servo();
    deliverReplies();

    std::vector<Bytes> expected = {{0xFF, 0x04, 0x90, 0xFE}};
    for (std::uint8_t item = 1; item <= 20; ++item) expected.push_back({0xFF, 0x05, 0x91, item, 0xFE});
    EXPECT_EQ(takeFrames(), expected);
    EXPECT_EQ(app::CanUseKestrel, "true");

    const std::pair<const char*, const char*> filled[] = {
        {"sID_value", "1"},         {"ACK_value", "2"},        {"AlarmLED_value", "0"},
        {"Torque_value", "1"},      {"MaxTemp_value", "70"},   {"MinVolt_value", "60"},
        {"MaxVolt_value", "90"},    {"MaxLoad_value", "300"},  {"Kp_value", "400"},
        {"Ki_value", "0"},          {"Kd_value", "50"},        {"OverTemp_value", "12"},
        {"OverVolt_value", "12"},   {"OverLoad_value", "12"},  {"CalibrationAngle_value", "-3"},
        {"StatusError_value", "0 Items"}, {"StatusDetail_value", "1 Items"},
        {"PresentVolt_value", "74"}, {"PresentTemp_value", "33"}, {"PresentLoad_value", "8"},
    };
    for (const auto& [key, value] : filled) EXPECT_EQ(text(key), value) << key;

    // The user edits two fields; the burst writes all fifteen before any reply is taken in.
    view("MaxTemp_value").setText("65");
    view("CalibrationAngle_value").setText("-12");
    for (int item = 1; item <= 15; ++item) app::FunctionCMD->WriteMotorParameter(item);
    const auto writes = takeFrames();
    ASSERT_EQ(writes.size(), 15u);
    for (std::uint8_t item = 1; item <= 15; ++item) {
        EXPECT_EQ(writes[item - 1][2], 0x92);
        EXPECT_EQ(writes[item - 1][3], item);
    }
    EXPECT_EQ(writes[4], (Bytes{0xFF, 0x07, 0x92, 0x05, 0x00, 0x41, 0xFE}));
    EXPECT_EQ(writes[14], (Bytes{0xFF, 0x07, 0x92, 0x0F, 0xFF, 0xF4, 0xFE}));

    deliverReplies();
    ASSERT_EQ(fakes.alerts->shown.size(), 1u);
    EXPECT_EQ(fakes.alerts->shown[0].message, "Written");
    EXPECT_TRUE(takeFrames().empty()) << "the burst does not read the settings back";
    EXPECT_EQ(mcu.registers[5], 65);
    EXPECT_EQ(mcu.registers[15], -12);
    EXPECT_EQ(text("MaxTemp_value"), "65");
}

TEST_F(ServoExchange, ABrokenReplyRestartsTheChainFromItem1) {
    app::FunctionCMD->ReadMotorParameter(1);
    mcu.replies.clear();
    takeFrames();
    receive({0xFF, 0x07, 0x91, 0x01, 0x00});  // the first half of a split reply
    receive({0x05, 0xFE});                    // the second half is dropped
    deliverReplies();
    const auto frames = takeFrames();
    ASSERT_EQ(frames.size(), 20u);
    EXPECT_EQ(frames.front(), (Bytes{0xFF, 0x05, 0x91, 0x01, 0xFE}));
    EXPECT_EQ(frames.back(), (Bytes{0xFF, 0x05, 0x91, 0x14, 0xFE}));
}

}  // namespace
}  // namespace kestrel::testing
