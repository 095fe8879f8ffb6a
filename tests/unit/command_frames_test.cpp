// Command frames as they reach the port: all 50 bytes, the transmit monitor text,
// the per-byte log lines and the write log.

#include <gtest/gtest.h>

#include <functional>

#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

// Sends each command through protocol::Function to the fixture's port and checks the block that
// arrives, the monitor text, the log and the shared send buffer. A frame is FF, its length, the
// command byte, the parameters and FE, where the length counts the whole frame: FF 04 90 FE is 4
// bytes. The table of cases drives one parameterized test; the tests after it cover the log lines
// and sending with the port closed, with none set, or with no controller at all.
struct FrameCase {
    const char* name;
    std::function<void(protocol::Function&)> call;
    // The frame alone, without the zeros that fill the block up to 50 bytes.
    Bytes frame;
    // Hex without leading zeros, so 0x04 shows as 4. For items 1 to 15 the item's label stands
    // directly before "TX:".
    const char* monitor;
};

// GoogleTest finds this through the namespace of FrameCase and prints the case's name in place of
// its raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class CommandFrames : public LinkFixture, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(CommandFrames, WritesFrameThenZerosAndShowsIt) {
    const auto& c = GetParam();
    protocol::Function function;
    c.call(function);

    // The whole block must go out in a single write; the test stops here otherwise, because
    // written[0] is read next.
    ASSERT_EQ(port->written.size(), 1u);
    Bytes expected = c.frame;
    // A 4-byte frame is followed by 46 zeros.
    expected.resize(50, 0x00);
    EXPECT_EQ(port->written[0], expected) << hexText(port->written[0]);
    EXPECT_EQ(text("TXcmd"), c.monitor);
    // All commands build their frame in this one buffer, so bytes left from a long frame could end
    // up behind the FE of a shorter one.
    for (auto byte : state::SerialCMD) ASSERT_EQ(byte, 0) << "the buffer is cleared after sending";
}

// Values go out high byte first: 300 is 01 2C, and -5 is FF FB in two's complement. The value
// 32766 is 7F FE, so an FE may occur before the end of a frame and only the length tells where it
// stops. Error codes 1 to 3 are sent as they are, while 0, 4 and -1 all go out as 0.
const FrameCase kFrames[] = {
    {"Init", [](auto& f) { f.Init_Servo(); }, {0xFF, 0x04, 0x90, 0xFE}, "TX: ff 4 90 fe"},
    {"ReadItem5", [](auto& f) { f.ReadServoSettingValue(5); }, {0xFF, 0x05, 0x91, 0x05, 0xFE},
     "MaxTemp_valueTX: ff 5 91 5 fe"},
    {"ReadItem16HasNoLabel", [](auto& f) { f.ReadServoSettingValue(16); }, {0xFF, 0x05, 0x91, 0x10, 0xFE},
     "TX: ff 5 91 10 fe"},
    {"WriteItem8Value300", [](auto& f) { f.WriteServoSettingValue(8, 300); },
     {0xFF, 0x07, 0x92, 0x08, 0x01, 0x2C, 0xFE}, "MaxLoad_valueTX: ff 7 92 8 1 2c fe"},
    {"WriteItem15Minus5", [](auto& f) { f.WriteServoSettingValue(15, -5); },
     {0xFF, 0x07, 0x92, 0x0F, 0xFF, 0xFB, 0xFE}, "CalibrationAngleTX: ff 7 92 f ff fb fe"},
    {"WriteItem15Minus1", [](auto& f) { f.WriteServoSettingValue(15, -1); },
     {0xFF, 0x07, 0x92, 0x0F, 0xFF, 0xFF, 0xFE}, "CalibrationAngleTX: ff 7 92 f ff ff fe"},
    {"WriteItem15Minus20", [](auto& f) { f.WriteServoSettingValue(15, -20); },
     {0xFF, 0x07, 0x92, 0x0F, 0xFF, 0xEC, 0xFE}, "CalibrationAngleTX: ff 7 92 f ff ec fe"},
    {"WriteItem15Zero", [](auto& f) { f.WriteServoSettingValue(15, 0); },
     {0xFF, 0x07, 0x92, 0x0F, 0x00, 0x00, 0xFE}, "CalibrationAngleTX: ff 7 92 f 0 0 fe"},
    {"WriteItem15Plus20", [](auto& f) { f.WriteServoSettingValue(15, 20); },
     {0xFF, 0x07, 0x92, 0x0F, 0x00, 0x14, 0xFE}, "CalibrationAngleTX: ff 7 92 f 0 14 fe"},
    {"WriteItem9ValueByteFE", [](auto& f) { f.WriteServoSettingValue(9, 32766); },
     {0xFF, 0x07, 0x92, 0x09, 0x7F, 0xFE, 0xFE}, "Kp_valueTX: ff 7 92 9 7f fe fe"},
    {"Release", [](auto& f) { f.Release_Servo(); }, {0xFF, 0x04, 0x93, 0xFE}, "TX: ff 4 93 fe"},
    {"Reboot", [](auto& f) { f.Reboot_Servo(); }, {0xFF, 0x04, 0x94, 0xFE}, "TX: ff 4 94 fe"},
    {"Reset", [](auto& f) { f.ResetServotoDefaultSetting(); }, {0xFF, 0x04, 0x95, 0xFE}, "TX: ff 4 95 fe"},
    {"Position512", [](auto& f) { f.SetServoPosition(512); }, {0xFF, 0x06, 0x96, 0x02, 0x00, 0xFE},
     "TX: ff 6 96 2 0 fe"},
    {"Position0", [](auto& f) { f.SetServoPosition(0); }, {0xFF, 0x06, 0x96, 0x00, 0x00, 0xFE},
     "TX: ff 6 96 0 0 fe"},
    {"Position1023", [](auto& f) { f.SetServoPosition(1023); }, {0xFF, 0x06, 0x96, 0x03, 0xFF, 0xFE},
     "TX: ff 6 96 3 ff fe"},
    {"ReadPosition", [](auto& f) { f.ReadServoPosition(); }, {0xFF, 0x04, 0x97, 0xFE}, "TX: ff 4 97 fe"},
    {"ErrorCode2", [](auto& f) { f.ErrorMessageReturn(2); }, {0xFF, 0x05, 0xF9, 0x02, 0xFE},
     "TX: ff 5 f9 2 fe"},
    {"ErrorCode1", [](auto& f) { f.ErrorMessageReturn(1); }, {0xFF, 0x05, 0xF9, 0x01, 0xFE},
     "TX: ff 5 f9 1 fe"},
    {"ErrorCode3", [](auto& f) { f.ErrorMessageReturn(3); }, {0xFF, 0x05, 0xF9, 0x03, 0xFE},
     "TX: ff 5 f9 3 fe"},
    {"ErrorCode0", [](auto& f) { f.ErrorMessageReturn(0); }, {0xFF, 0x05, 0xF9, 0x00, 0xFE},
     "TX: ff 5 f9 0 fe"},
    {"ErrorCode4", [](auto& f) { f.ErrorMessageReturn(4); }, {0xFF, 0x05, 0xF9, 0x00, 0xFE},
     "TX: ff 5 f9 0 fe"},
    {"ErrorCodeMinus1", [](auto& f) { f.ErrorMessageReturn(-1); }, {0xFF, 0x05, 0xF9, 0x00, 0xFE},
     "TX: ff 5 f9 0 fe"},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(AllCommands, CommandFrames, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

using CommandSending = LinkFixture;

TEST_F(CommandSending, LogsEachFrameByteThenTheWriteLogOnlyForWrites) {
    protocol::Function function;
    function.WriteServoSettingValue(8, 300);
    // The write log comes first, as one line with a space after each byte, then one line per byte.
    // The zeros that fill the block are not logged.
    const std::vector<std::string> expected = {"CMD=ff 7 92 8 1 2c fe ", "ff", "7", "92", "8", "1", "2c", "fe"};
    EXPECT_EQ(fakes.log->lines, expected);

    fakes.log->lines.clear();
    function.Init_Servo();
    EXPECT_EQ(fakes.log->lines, (std::vector<std::string>{"ff", "4", "90", "fe"}));
}

TEST_F(CommandSending, WithoutAnOpenPortTheMonitorChangesButNothingIsWritten) {
    port->close();
    protocol::Function function;
    function.ReadServoSettingValue(5);
    EXPECT_TRUE(port->written.empty());
    EXPECT_EQ(text("TXcmd"), "MaxTemp_valueTX: ff 5 91 5 fe");

    // The other way to have no open port: first one that is set but closed, now none at all.
    app::appdelegate->setSerialPort(nullptr);
    function.Init_Servo();
    EXPECT_EQ(text("TXcmd"), "TX: ff 4 90 fe");
    for (auto byte : state::SerialCMD) ASSERT_EQ(byte, 0);
}

TEST_F(CommandSending, WithoutAControllerTheBufferIsStillCleared) {
    // With the controller gone, its port and monitor cannot be asked, which leaves the shared
    // buffer as the thing to check.
    app::appdelegate.reset();
    protocol::Function().SetServoPosition(300);
    for (auto byte : state::SerialCMD) ASSERT_EQ(byte, 0);
}

// Tests both sides of each edge: 1 and 15 have labels, 0 and 16 give an empty text, and so does
// 255, the largest item number one byte can hold. This is why the read of item 16 above shows a
// bare "TX:".
TEST(ItemLabels, NameTheFieldsOfItems1To15AndNothingElse) {
    EXPECT_EQ(app::AppDelegate::cmdlabel(1), "sID_value");
    EXPECT_EQ(app::AppDelegate::cmdlabel(14), "OverLoad_value");
    EXPECT_EQ(app::AppDelegate::cmdlabel(15), "CalibrationAngle");
    EXPECT_EQ(app::AppDelegate::cmdlabel(0), "");
    EXPECT_EQ(app::AppDelegate::cmdlabel(16), "");
    EXPECT_EQ(app::AppDelegate::cmdlabel(255), "");
}

}  // namespace
}  // namespace kestrel::testing
