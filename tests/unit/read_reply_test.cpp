// Parameter-read replies: value texts by item, the last-read table, the status bit
// lists, the read-chain marker and the next read of the chain.

#include <gtest/gtest.h>

#include "protocol/status_decoding.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

// Builds a whole reply frame. The value is high * 256 + low where the item uses both bytes, so
// 0x01 0x2C is 300 for item 8 but 44 for item 5, which takes the low byte alone.
Bytes readReply(std::uint8_t item, std::uint8_t high, std::uint8_t low) {
    return {0xFF, 0x07, 0x91, item, high, low, 0xFE};
}
Bytes readRequest(std::uint8_t item) { return {0xFF, 0x05, 0x91, item, 0xFE}; }

// The log line that names a reply's record: "Name=(\n    255,\n ...\n)".
std::string recordLine(const std::string& name, const Bytes& reply) {
    std::string line = name + "=(";
    // The separator goes before each byte, with no comma before the first, so the list ends
    // without one.
    for (std::size_t i = 0; i < reply.size(); ++i) line += (i ? ",\n    " : "\n    ") + std::to_string(reply[i]);
    return line + "\n)";
}

using ReadReply = LinkFixture;

// One reply has several effects: the field's text, the last-read table, the result text and the
// read of the next item. The cases run in one fixture, so each must leave exactly one new frame.
// Item 15 is a signed byte: 0xFB is 251 - 256 = -5, and 0x80 gives the lowest value, -128.
TEST_F(ReadReply, SettingItemsFillTheirFieldAndAskForTheNextItem) {
    struct Case {
        Bytes reply;
        const char* field;
        const char* text;
        const char* lastReadKey;  // nullptr for the combo boxes
    };
    const Case cases[] = {
        {readReply(1, 0x00, 0x05), "sID_value", "5", "sID"},
        {readReply(2, 0x00, 0x01), "ACK_value", "1", nullptr},
        {readReply(4, 0x00, 0x00), "Torque_value", "0", nullptr},
        // Only items 8 to 11 use the high byte: every other item has one that must not count.
        {readReply(5, 0x01, 0x2C), "MaxTemp_value", "44", "maxTemp"},
        {readReply(6, 0x02, 0x3C), "MinVolt_value", "60", "minVolt"},
        {readReply(7, 0x01, 0x5A), "MaxVolt_value", "90", "maxVolt"},
        {readReply(8, 0x01, 0x2C), "MaxLoad_value", "300", "maxLoad"},
        {readReply(9, 0x02, 0x00), "Kp_value", "512", "kp"},
        {readReply(10, 0x01, 0x01), "Ki_value", "257", "ki"},
        {readReply(11, 0xFF, 0xFF), "Kd_value", "65535", "kd"},
        {readReply(12, 0x01, 0x64), "OverTemp_value", "100", "overTemp"},
        {readReply(13, 0x03, 0x32), "OverVolt_value", "50", "overVolt"},
        {readReply(14, 0x01, 0xFF), "OverLoad_value", "255", "overLoad"},
        {readReply(15, 0x00, 0xFB), "CalibrationAngle_value", "-5", "calibrationAngle"},
        {readReply(15, 0x00, 0x14), "CalibrationAngle_value", "20", "calibrationAngle"},
        {readReply(15, 0x00, 0x80), "CalibrationAngle_value", "-128", "calibrationAngle"},
    };
    for (const auto& c : cases) {
        receive(c.reply);
        EXPECT_EQ(text(c.field), c.text) << hexText(c.reply);
        // The combo boxes keep no last-read text. The check also keeps a null pointer from being
        // used as a map key.
        if (c.lastReadKey) {
            EXPECT_EQ(state::textFieldValue[c.lastReadKey], c.text);
        }
        EXPECT_EQ(state::returnSTR, "Read Servo Setting Value Success");
        EXPECT_EQ(takeFrames(), std::vector<Bytes>{readRequest(static_cast<std::uint8_t>(c.reply[3] + 1))});
    }
    // count() is used because operator[] would create the entry it looks for. The marker below is
    // "16" because the reply for item 15 has just asked for the first status item.
    EXPECT_EQ(state::textFieldValue.count("ACK"), 0u);
    EXPECT_EQ(protocol::FunctionCMD->OnlyReadFlag, "16");
}

// The logged text is the low byte masked with 0x80, in hex: 0xFB has the bit set and gives "80",
// 0x14 doesn't and gives "0". The log is cleared in between because the check looks at its first
// line.
TEST_F(ReadReply, CalibrationAngleLogsItsSignBit) {
    receive(readReply(15, 0x00, 0xFB));
    EXPECT_EQ(fakes.log->lines.front(), "80");
    fakes.log->lines.clear();
    receive(readReply(15, 0x00, 0x14));
    EXPECT_EQ(fakes.log->lines.front(), "0");
}

TEST_F(ReadReply, StatusRepliesRunTheChainToItsEnd) {
    // Puts the marker where the reply for item 15 leaves it, so the test can start in the middle
    // of the chain.
    protocol::FunctionCMD->OnlyReadFlag = "16";
    // The status items show their low byte only: a high byte must not count.
    const Bytes replies[] = {readReply(16, 0x01, 0x05), readReply(17, 0x01, 0x00), readReply(18, 0x01, 0x4A),
                             readReply(19, 0x02, 0x29), readReply(20, 0x01, 0x10)};
    for (const Bytes& reply : replies) {
        // The marker moves on when an item is asked for, not when its reply arrives, so it already
        // says "20" before that reply is taken in.
        if (reply[3] == 20) {
            EXPECT_EQ(protocol::FunctionCMD->OnlyReadFlag, "20");
        }
        receive(reply);
    }

    // 0x05 has bits 0 and 2 set, hence two items. The plain numbers are the low bytes in decimal:
    // 0x4A is 74, 0x29 is 41 and 0x10 is 16.
    EXPECT_EQ(text("StatusError_value"), "2 Items");
    EXPECT_EQ(text("StatusDetail_value"), "0 Items");
    EXPECT_EQ(text("PresentVolt_value"), "74");
    EXPECT_EQ(text("PresentTemp_value"), "41");
    EXPECT_EQ(text("PresentLoad_value"), "16");
    EXPECT_EQ(protocol::FunctionCMD->OnlyReadFlag, "20");
    // Five replies but four requests: item 20 has no successor, and the marker simply stays at
    // "20".
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{readRequest(17), readRequest(18), readRequest(19), readRequest(20)}))
        << "the reply for item 20 ends the chain";
    EXPECT_TRUE(fakes.log->contains("PresentLoad=(\n    255,\n    7,\n    145,\n    20,\n    1,\n    16,\n    254\n)"));
    const char* const names[] = {"StatusError", "StatusDetail", "PresentVolt", "PresentTemp", "PresentLoad"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_TRUE(fakes.log->contains(recordLine(names[i], replies[i]))) << names[i];
    }
}

// The item byte 40 belongs to no item, yet with the marker at "17" the reply is taken as
// StatusDetail and the chain goes on to 18. In the same way 99 is taken as item 20, whose value 7
// lands in PresentLoad.
TEST_F(ReadReply, TheMarkerRecognisesAStatusReplyByTheItemAskedForLast) {
    protocol::FunctionCMD->OnlyReadFlag = "17";
    view("Torque_value").setText("1");
    receive(readReply(40, 0x00, 0x40));
    EXPECT_EQ(text("StatusDetail_value"), "1 Items");
    EXPECT_EQ(protocol::FunctionCMD->OnlyReadFlag, "18");
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{readRequest(18)});

    protocol::FunctionCMD->OnlyReadFlag = "20";
    receive(readReply(99, 0x00, 0x07));
    EXPECT_EQ(text("PresentLoad_value"), "7");
}

// With neither a known item byte nor a marker, the low byte 0x33 is shown as 51 in the StatusError
// field and logged as an error. The marker becomes the empty text, which differs from the unset
// state it started in, and no further read goes out.
TEST_F(ReadReply, AReplyThatMatchesNothingEndsTheChain) {
    protocol::FunctionCMD->OnlyReadFlag = std::nullopt;
    receive(readReply(40, 0x00, 0x33));
    EXPECT_EQ(protocol::FunctionCMD->OnlyReadFlag, "");
    EXPECT_EQ(text("StatusError_value"), "51");
    EXPECT_TRUE(fakes.log->contains(recordLine("Error", readReply(40, 0x00, 0x33))));
    EXPECT_TRUE(fakes.log->contains("Read Error!"));
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(ReadReply, RepliesAreDroppedWhileTheDialIsDragged) {
    // Only the empty text lets replies through: a flag that was never set is not empty.
    for (const state::OptionalText& flag : {state::OptionalText("MouseIn"), state::OptionalText()}) {
        state::limitFlag = flag;
        // The 9 differs from the 5 in the reply, so a reply that got through would change the
        // field.
        view("sID_value").setText("9");
        receive(readReply(1, 0x00, 0x05));
        EXPECT_EQ(text("sID_value"), "9") << flag.value_or("(no value)");
        EXPECT_EQ(state::returnSTR, std::nullopt);
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_TRUE(state::textFieldValue.empty());
    }
}

TEST(StatusLists, ErrorBitsAreNumberedAndBit4IsNeverListed) {
    platform::fakes::FakeServices services;
    const std::string sep = protocol::kStatusListSeparator;
    struct Case {
        int byte;
        int count;
        std::string list;
    };
    const Case cases[] = {
        {0x00, 0, ""},
        {0x05, 2, sep + "1. StatusErrorMsg0\n2. StatusErrorMsg2\n"},
        {0x10, 0, sep},
        {0x30, 1, sep + "1. StatusErrorMsg5\n"},
        {0xFF, 7, sep + "1. StatusErrorMsg0\n2. StatusErrorMsg1\n3. StatusErrorMsg2\n4. StatusErrorMsg3\n"
                        "5. StatusErrorMsg5\n6. StatusErrorMsg6\n7. StatusErrorMsg7\n"},
    };
    for (const auto& c : cases) {
        const auto list = protocol::statusErrorList(c.byte);
        EXPECT_EQ(list.count, c.count) << c.byte;
        EXPECT_EQ(list.list, c.list) << c.byte;
    }
    EXPECT_EQ(sep, "\n" + std::string(45, '-') + "\n");
}

// Bits 0 to 3 are masked off before anything else, so 0x0F gives an empty list without even the
// separator. Bit 6 has two wordings, chosen by the flag: StatusDetailMsg60 for true and
// StatusDetailMsg61 for false. The count is the same either way.
TEST(StatusLists, DetailBitsLookOnlyAtBits4To7AndFollowTheTorquePolicy) {
    platform::fakes::FakeServices services;
    const std::string sep = protocol::kStatusListSeparator;
    EXPECT_EQ(protocol::statusDetailList(0x0F, true).list, "");
    EXPECT_EQ(protocol::statusDetailList(0x0F, true).count, 0);
    EXPECT_EQ(protocol::statusDetailList(0x40, true).list, sep + "1. StatusDetailMsg60\n");
    EXPECT_EQ(protocol::statusDetailList(0x40, false).list, sep + "1. StatusDetailMsg61\n");
    const auto all = protocol::statusDetailList(0xF0, false);
    EXPECT_EQ(all.count, 4);
    EXPECT_EQ(all.list, sep + "1. StatusDetailMsg4\n2. StatusDetailMsg5\n3. StatusDetailMsg61\n4. StatusDetailMsg7\n");
}

// The lists are stored under "Error" and "Detail", apart from the fields, which show only the
// number of items. The log of error bits gives the mask and then the masked byte: for 0x04, mask 4
// gives 4 and mask 8 gives 0. The detail bit is logged in hex, so 0x40 appears as 40.
TEST_F(ReadReply, StatusListsAreKeptForHoverHelpAndTheirBitsLogged) {
    receive(readReply(16, 0x00, 0x04));
    EXPECT_EQ(state::ErrorMsgShowToMegView["Error"], std::string(protocol::kStatusListSeparator) + "1. StatusErrorMsg2\n");
    EXPECT_TRUE(fakes.log->contains("bit=4,4"));
    EXPECT_TRUE(fakes.log->contains("bit=8,0"));
    EXPECT_TRUE(fakes.log->contains("StrToChar=4"));

    // Set before the reply because the field's text is read while the reply is decoded; "0"
    // selects the wording StatusDetailMsg60 for bit 6.
    view("Torque_value").setText("0");
    receive(readReply(17, 0x00, 0x40));
    EXPECT_EQ(state::ErrorMsgShowToMegView["Detail"], std::string(protocol::kStatusListSeparator) + "1. StatusDetailMsg60\n");
    EXPECT_TRUE(fakes.log->contains("bit=40"));
}

}  // namespace
}  // namespace kestrel::testing
