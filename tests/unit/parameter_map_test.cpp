// Reading and writing items by number, and the leading-integer rule for field texts.

#include <gtest/gtest.h>

#include "protocol/leading_integer.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

using ParameterMap = LinkFixture;

// Numbers outside the range must send nothing at all. 256 is among them because cut down to one
// byte it would become item 0. The two ends of the range, 1 and 20 (0x14), do go out.
TEST_F(ParameterMap, ReadsOnlyItems1To20) {
    protocol::Function function;
    for (int item : {0, 21, -1, 256}) function.ReadMotorParameter(item);
    EXPECT_TRUE(port->written.empty());

    function.ReadMotorParameter(1);
    function.ReadMotorParameter(20);
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{{0xFF, 0x05, 0x91, 0x01, 0xFE}, {0xFF, 0x05, 0x91, 0x14, 0xFE}}));
}

// Items 16 and 20 can be read but not written, so the upper limit here is lower than for reads.
TEST_F(ParameterMap, WritesOnlyItems1To15) {
    protocol::Function function;
    for (int item : {0, 16, 20, -3}) function.WriteMotorParameter(item);
    EXPECT_TRUE(port->written.empty());
}

// The value isn't passed in: WriteMotorParameter takes it from the text of the item's own field.
// An empty text or one without a leading number still sends a frame, with the value 0. A combo box
// caption such as "1 All commands reply" works because only its leading 1 counts, and -5 goes out
// as the two bytes 0xFF 0xFB.
TEST_F(ParameterMap, WritesTheLeadingIntegerOfTheItemsField) {
    struct Case {
        int item;
        const char* field;
        const char* text;
        Bytes frame;
    };
    const Case cases[] = {
        {15, "CalibrationAngle_value", "-5", {0xFF, 0x07, 0x92, 0x0F, 0xFF, 0xFB, 0xFE}},
        {5, "MaxTemp_value", "", {0xFF, 0x07, 0x92, 0x05, 0x00, 0x00, 0xFE}},
        {5, "MaxTemp_value", "abc", {0xFF, 0x07, 0x92, 0x05, 0x00, 0x00, 0xFE}},
        {5, "MaxTemp_value", "12abc", {0xFF, 0x07, 0x92, 0x05, 0x00, 0x0C, 0xFE}},
        {2, "ACK_value", "1 All commands reply", {0xFF, 0x07, 0x92, 0x02, 0x00, 0x01, 0xFE}},
        {8, "MaxLoad_value", "512", {0xFF, 0x07, 0x92, 0x08, 0x02, 0x00, 0xFE}},
    };
    protocol::Function function;
    for (const auto& c : cases) {
        view(c.field).setText(c.text);
        function.WriteMotorParameter(c.item);
        // Comparing with a list of one frame also proves that each call writes exactly once.
        EXPECT_EQ(takeFrames(), std::vector<Bytes>{c.frame}) << c.field << " = '" << c.text << "'";
    }
}

// Leading spaces and one sign are accepted, then digits up to the first other character, so "12-3"
// gives 12 and "--4" gives 0. Values beyond 32 bits stop at the nearest limit instead of wrapping
// round. Full-width digits don't count as digits.
TEST(LeadingInteger, ReadsTheNumberAtTheStartOfAText) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"", 0},          {"abc", 0},      {"12", 12},          {"12abc", 12},
        {"-5", -5},       {"12-3", 12},    {"-", 0},            {"0012", 12},
        {"  7", 7},       {"+9", 9},       {"--4", 0},          {"4.9", 4},
        {"2147483647", 2147483647},        {"2147483648", 2147483647},
        {"99999999999", 2147483647},       {"-2147483648", -2147483648LL},
        {"-99999999999", -2147483648LL},   {"１２", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(protocol::leadingInt32(c.text), c.value) << "'" << c.text << "'";
    // The 64-bit form keeps a number that the 32-bit form limits, and has its own limit at
    // INT64_MAX.
    EXPECT_EQ(protocol::leadingInt64("99999999999"), 99999999999LL);
    EXPECT_EQ(protocol::leadingInt64("99999999999999999999"), INT64_MAX);
}

// An exponent counts, so "1e1" is 10, and a point may stand first or last. "inf" must give 0,
// since a size can't be infinite.
TEST(LeadingFloat, ReadsASizeText) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {{"13.5", 13.5f}, {"12pt", 12.0f}, {"", 0.0f}, {"big", 0.0f},
                          {".5", 0.5f},    {"-2", -2.0f},   {"1e1", 10.0f}, {"7.", 7.0f}, {"inf", 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(protocol::leadingFloat(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
}  // namespace kestrel::testing
