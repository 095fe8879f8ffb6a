// The settings as last read from the servo, which setting snapshots take: kept from
// the read replies as the fields show them, complete only once a whole chain from
// item 1 has come in, and forgotten when the servo is lost.

#include <gtest/gtest.h>

#include "app/servo_readings.h"
#include "support/link_fixture.h"

namespace kestrel::unit_tests {
namespace {

using testing::Bytes;

class ServoReadings : public testing::LinkFixture {
protected:
    void readReply(std::uint8_t item, std::uint8_t high, std::uint8_t low) {
        receive({0xFF, 0x07, 0x91, item, high, low, 0xFE});
    }
    // Replies for items 1..15 with the value bytes of `values` (items 8..11 16-bit).
    void readAllSettings(std::uint8_t id) {
        readReply(1, 0, id);
        for (std::uint8_t item = 2; item <= 14; ++item) readReply(item, item >= 8 && item <= 11 ? 1 : 0, item);
        readReply(15, 0, 0xFB);  // -5
    }
};

TEST_F(ServoReadings, AWholeChainGivesAllFifteenAsTheFieldsShowThem) {
    EXPECT_FALSE(app::settingsAsLastRead());
    readAllSettings(7);
    const auto values = app::settingsAsLastRead();
    ASSERT_TRUE(values);
    const app::SettingValues expected = {7, 2, 3, 4, 5, 6, 7, 256 + 8, 256 + 9, 256 + 10, 256 + 11, 12, 13, 14, -5};
    EXPECT_EQ(*values, expected);
}

TEST_F(ServoReadings, APartChainOrALostServoGivesNone) {
    readAllSettings(7);
    // A new chain from item 1 that stops half way never mixes with the old values.
    readReply(1, 0, 9);
    readReply(2, 0, 1);
    EXPECT_FALSE(app::settingsAsLastRead());
    EXPECT_EQ(app::settingLastRead(1), 9);

    readAllSettings(9);
    ASSERT_TRUE(app::settingsAsLastRead());
    receive({0x00});  // the MCU's not-connected notice
    EXPECT_FALSE(app::settingsAsLastRead());
    EXPECT_FALSE(app::settingLastRead(1));
}

TEST_F(ServoReadings, RepliesThatAreNotSettingReadsChangeNothing) {
    readAllSettings(7);
    state::limitFlag = "MouseIn";  // dragging the dial: read replies are dropped
    readReply(5, 0, 99);
    state::limitFlag = "";
    readReply(16, 0, 0x05);  // a status item
    receive({0xFF, 0x05, 0x92, 0x05, 0xFE});
    EXPECT_EQ(app::settingLastRead(5), 5);
    EXPECT_TRUE(app::settingsAsLastRead());
}

}  // namespace
}  // namespace kestrel::unit_tests
