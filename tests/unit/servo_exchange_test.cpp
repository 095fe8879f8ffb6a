// A whole connection against the simulator's MCU and servo model, in memory:
// detection, the read chain of items 1 to 20 and the write burst of items 1 to 15
// with its one "SetOK" alert.

#include <gtest/gtest.h>

#include "protocol/parameter_map.h"
#include "support/mcu_on_the_link.h"

namespace kestrel::testing {
namespace {

class ServoExchange : public McuOnTheLink {
protected:
    void SetUp() override {
        McuOnTheLink::SetUp();
        fakes.strings->entries["SetOK"] = "Written";
    }
};

TEST_F(ServoExchange, DetectionReadChainAndWriteBurst) {
    protocol::FunctionCMD->Init_Servo();
    deliverReplies();

    std::vector<Bytes> expected = {{0xFF, 0x04, 0x90, 0xFE}};
    for (std::uint8_t item = 1; item <= 20; ++item) expected.push_back({0xFF, 0x05, 0x91, item, 0xFE});
    EXPECT_EQ(takeFrames(), expected);
    EXPECT_EQ(state::CanUseKestrel, "true");

    // Once the chain has ended and the editor has taken up "MotorInitOK", the position
    // is read so that the dial starts where the servo stands.
    fakes.timers->advance(0.01);
    EXPECT_TRUE(takeFrames().empty()) << "the read waits while the state word is taken";
    state::ToolbarFlag = "";
    fakes.timers->advance(0.01);
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{{0xFF, 0x04, 0x97, 0xFE}}));
    deliverReplies();
    EXPECT_EQ(state::ToolbarFlag, "UpdateMotorValue");
    EXPECT_EQ(state::returnSTR, "512");
    state::ToolbarFlag = "";

    // The settings show the servo's factory values; the live values are filled in.
    for (int item = 1; item <= 15; ++item) {
        const char* key = protocol::parameterItem(item)->fieldKey;
        EXPECT_EQ(text(key), std::to_string(sim::ServoModel::factoryValue(item))) << key;
    }
    EXPECT_EQ(text("StatusError_value"), "0 Items");
    EXPECT_NE(text("StatusDetail_value").find(" Items"), std::string::npos);
    for (const char* key : {"PresentVolt_value", "PresentTemp_value", "PresentLoad_value"}) {
        EXPECT_FALSE(text(key).empty()) << key;
    }

    // The user edits two fields; the burst writes all fifteen before any reply is taken in.
    view("MaxTemp_value").setText("65");
    view("CalibrationAngle_value").setText("-12");
    for (int item = 1; item <= 15; ++item) protocol::FunctionCMD->WriteMotorParameter(item);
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
    EXPECT_EQ(servo.read(5, 0), 65);
    EXPECT_EQ(servo.read(15, 0), -12);
    EXPECT_EQ(text("MaxTemp_value"), "65");
}

TEST_F(ServoExchange, ABrokenReplyRestartsTheChainFromItem1) {
    protocol::FunctionCMD->ReadMotorParameter(1);
    replies.clear();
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
