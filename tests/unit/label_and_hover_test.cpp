// The command labels (commands, the write-all burst, the colour flash) and the hover
// help rows with their status lists.

#include <gtest/gtest.h>

#include "editor/hover_help_text.h"
#include "editor/label_commands.h"
#include "protocol/parameter_map.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

using platform::TextColor;

// Checks which frames the command labels put on the link and which help text a point in the
// content area yields. The fixture registers in-memory views and builds LabelCommands over them,
// so a test sets a view's text, fires LabelTouchEvent() and then looks at the resulting frames,
// alerts, pauses, timers and colours. The hover tests do without the fixture: hoverRowAt() turns a
// point into a row or null, and hoverHelpFor() turns that row into text. Some tests also depend on
// maps in `state`, which have to be filled before the call under test.
class CommandLabels : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        // The views have to be registered before `labels` is built, since its constructor is
        // handed their addresses.
        for (const char* key : {"relax", "capture", "motor_set", "read", "detail_set", "angle"}) {
            state::ObjectDictionaryArray.add(key, std::make_shared<platform::fakes::InMemoryView>());
        }
        // View keys and click identifiers differ: the views are "motor_set" and "detail_set", but
        // LabelTouchEvent() takes "motorset" and "detailset".
        labels = std::make_unique<editor::LabelCommands>(
            editor::CommandLabelViews{&view("relax"), &view("capture"), &view("motor_set"), &view("read"),
                                      &view("detail_set"), &view("angle")},
            command, cmdcnt);
    }
    // Every setting field as a complete read leaves it.
    void fillAsRead() {
        for (int number = 1; number <= 15; ++number) {
            const auto* item = protocol::parameterItem(number);
            view(item->fieldKey).setText(std::to_string(number));
            // Not every item has a key for its last read value, so the null check has to come
            // before the lookup.
            if (item->lastReadKey) state::textFieldValue[item->lastReadKey] = std::to_string(number);
        }
    }

    std::int32_t cmdcnt = 1;
    protocol::Function command;
    // Declared after `command` and `cmdcnt`, which it is built over, so it is destroyed before
    // them.
    std::unique_ptr<editor::LabelCommands> labels;
};

TEST_F(CommandLabels, EachLabelSendsItsCommand) {
    // 512 is 0x0200, so the move frame carries 0x02 and then 0x00, high byte first. The second
    // byte of each frame is its whole length, for example 0x06 for the six-byte move.
    view("angle").setText("512");
    const std::pair<const char*, Bytes> cases[] = {
        {"relax", {0xFF, 0x04, 0x93, 0xFE}},
        {"capture", {0xFF, 0x04, 0x97, 0xFE}},
        {"motorset", {0xFF, 0x06, 0x96, 0x02, 0x00, 0xFE}},
        {"read", {0xFF, 0x05, 0x91, 0x01, 0xFE}},
    };
    for (const auto& [identifier, frame] : cases) {
        labels->LabelTouchEvent(identifier);
        EXPECT_EQ(takeFrames(), std::vector<Bytes>{frame}) << identifier;
    }
    // An empty position field is not an error: the move goes out with position 0.
    view("angle").setText("");
    labels->LabelTouchEvent("motorset");
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{{0xFF, 0x06, 0x96, 0x00, 0x00, 0xFE}}));
}

TEST_F(CommandLabels, MoveRefusesWhatThePositionFieldWouldRefuse) {
    // One past the top, far above, negative, no number, trailing letters, a leading space, and a
    // number too large for 32 bits: each has to be refused as a whole, not cut down to a usable
    // part.
    for (const char* typed : {"1024", "1500", "-5", "abc", "12a", " 7", "99999999999"}) {
        view("angle").setText(typed);
        // Cleared in each round, so the size check below counts this round's alert alone.
        fakes.alerts->shown.clear();
        labels->LabelTouchEvent("motorset");
        EXPECT_TRUE(takeFrames().empty()) << typed;
        ASSERT_EQ(fakes.alerts->shown.size(), 1u) << typed;
        EXPECT_EQ(fakes.alerts->shown[0].message, "Error");
        EXPECT_EQ(fakes.alerts->shown[0].informative, "Please enter 0~1023 integer.");
        EXPECT_EQ(fakes.alerts->shown[0].buttons, std::vector<std::string>{"OK"});
    }
    // The top of the range is still accepted: 1023 is 0x03FF.
    view("angle").setText("1023");
    labels->LabelTouchEvent("motorset");
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{{0xFF, 0x06, 0x96, 0x03, 0xFF, 0xFE}}));
}

TEST_F(CommandLabels, WriteAllSendsItems1To15WithAPauseAfterEach) {
    int pausesBeforeWrite = 0;
    std::vector<std::int32_t> counterAtWrite;
    port->onWrite = [&](const Bytes&) {
        // Adds up the pauses already made at each write. With a pause after each frame, the writes
        // see 0, 1, ... 14 pauses, 105 in all; pausing before each frame would give 120, and
        // pausing only at the end would give 0.
        pausesBeforeWrite += static_cast<int>(fakes.pause->pauses.size());
        // Taken during the write, because the counter is back at 1 by the time the burst returns.
        counterAtWrite.push_back(cmdcnt);
    };
    fillAsRead();
    labels->LabelTouchEvent("detailset");
    const auto frames = takeFrames();
    // Has to stop the test on failure, since the loop below indexes 15 frames.
    ASSERT_EQ(frames.size(), 15u);
    for (std::uint8_t item = 1; item <= 15; ++item) {
        // Byte 2 is the write command and byte 3 the item number, so this checks the order of the
        // items but not their values.
        EXPECT_EQ(frames[item - 1][2], 0x92);
        EXPECT_EQ(frames[item - 1][3], item);
    }
    EXPECT_EQ(fakes.pause->pauses, std::vector<double>(15, 0.1));
    EXPECT_EQ(pausesBeforeWrite, 0 + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14);
    EXPECT_EQ(counterAtWrite.back(), 15);
    EXPECT_EQ(cmdcnt, 1);
}

TEST_F(CommandLabels, WriteAllSendsNothingUnlessEveryFieldHoldsAReadOrAcceptedValue) {
    // Only the alert's opening, "sid" and "kp" get a text here. The other names have no entry and
    // show up in the alert as their bare keys.
    fakes.strings->entries = {{"Write_needs_every_setting", "No value: "}, {"sid", "ID"}, {"kp", "Kp"}};
    // Emptied fields, as the servo's loss leaves them: one alert names them all.
    labels->LabelTouchEvent("detailset");
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(fakes.pause->pauses.empty());
    EXPECT_EQ(cmdcnt, 1);
    ASSERT_EQ(fakes.alerts->shown.size(), 1u);
    EXPECT_EQ(fakes.alerts->shown[0].message, "Error");
    EXPECT_EQ(fakes.alerts->shown[0].informative,
              "No value: ID, ack_policy, alarm_led_policy, torque_policy, max_tempertaure, min_voltage, max_voltage, "
              "max_load, Kp, ki, kd, over_temperature, over_voltage, over_load, calibration_angle");
    EXPECT_EQ(fakes.timers->pending(), 1u) << "the label still flashes";

    struct Case {
        const char* field;
        const char* text;
        const char* lastRead;  // nullptr: leave the read value as it is
        bool writes;
    };
    // Each case changes one field of an otherwise complete read. The last read value matters for a
    // number outside the typing range: 600 is written when 600 was read, but not when 500 was. The
    // -20 and -21 pair marks a lower limit, and "1 Reply to reads" shows that text after the digit
    // is fine for ACK_value, while "12a" is refused for Kp_value.
    const Case cases[] = {
        {"sID_value", "", nullptr, false},
        {"sID_value", "254", nullptr, false},             // typed, refused by the check
        {"MaxLoad_value", "600", "600", true},           // read from the servo, above what may be typed
        {"MaxLoad_value", "600", "500", false},
        {"Kp_value", "12a", nullptr, false},
        {"Kp_value", "32766", nullptr, true},            // typed and accepted
        {"CalibrationAngle_value", "-20", nullptr, true},
        {"CalibrationAngle_value", "-21", nullptr, false},
        {"ACK_value", "abc", nullptr, false},
        {"ACK_value", "1 Reply to reads", nullptr, true},
        {"Torque_value", "", nullptr, false},
    };
    for (const auto& c : cases) {
        // Refilled for each case, because the one before left a changed field and perhaps a
        // changed read value.
        fillAsRead();
        view(c.field).setText(c.text);
        // A case names the field, but the read value is stored under the item's own key, so the
        // item is looked up by its field.
        for (int number = 1; number <= 15; ++number) {
            const auto* item = protocol::parameterItem(number);
            if (c.lastRead && item->fieldKey == std::string(c.field)) state::textFieldValue[item->lastReadKey] = c.lastRead;
        }
        fakes.alerts->shown.clear();
        labels->LabelTouchEvent("detailset");
        // All or nothing: one bad field holds back all 15 frames, not just its own.
        EXPECT_EQ(takeFrames().size(), c.writes ? 15u : 0u) << c.field << " '" << c.text << "'";
        EXPECT_EQ(fakes.alerts->shown.size(), c.writes ? 0u : 1u) << c.field << " '" << c.text << "'";
    }
}

TEST_F(CommandLabels, TheClickedLabelFlashesBlackUntilTheResetTurnsAllWhite) {
    labels->LabelTouchEvent("relax");
    labels->LabelTouchEvent("read");
    EXPECT_EQ(view("relax").textColor(), TextColor::Black);
    EXPECT_EQ(view("read").textColor(), TextColor::Black);
    EXPECT_EQ(view("capture").textColor(), TextColor::Default);

    // The two advances stop on either side of the 0.1 s reset, at 0.09 s and 0.11 s.
    fakes.timers->advance(0.09);
    EXPECT_EQ(view("relax").textColor(), TextColor::Black);
    fakes.timers->advance(0.02);
    // Labels that were never clicked turn white as well: the reset sets one colour for all five
    // and does not restore the earlier one.
    for (const char* key : {"relax", "capture", "motor_set", "read", "detail_set"}) {
        EXPECT_EQ(view(key).textColor(), TextColor::White) << key;
    }
}

TEST_F(CommandLabels, AnUnknownIdentifierSendsNothingButStillResetsTheColours) {
    labels->LabelTouchEvent("");
    labels->LabelTouchEvent("detail_about");
    EXPECT_TRUE(port->written.empty());
    // One reset is pending for each of the two calls, even though neither matched a label.
    EXPECT_EQ(fakes.timers->pending(), 2u);
    fakes.timers->advance(0.1);
    EXPECT_EQ(view("detail_set").textColor(), TextColor::White);
}

TEST(HoverRows, RowsAreFoundFromTheTopDownWithExclusiveBounds) {
    struct Case {
        double x, y;
        const char* key;  // nullptr: no row
    };
    // The bounds are exclusive: the first row covers x from 374 to 619 and y from 618 to 643, so
    // 618.5 hits and 618 misses. There are gaps between rows as well: 559.5 lies between the
    // torque row, which ends at 559, and the alarm row, which starts at 560.
    const Case cases[] = {
        {500, 630, "NoticeMsg_sid"},          {500, 200, "NoticeMsg_status_error"},
        {500, 618, nullptr},                  {500, 643, nullptr},
        {374, 630, nullptr},                  {619, 630, nullptr},
        {374.5, 618.5, "NoticeMsg_sid"},      {618.9, 642.9, "NoticeMsg_sid"},
        {500, 616, nullptr},                  {500, 80, "NoticeMsg_present_load"},
        {500, 560.5, "NoticeMsg_alarm_led_policy"}, {500, 559.5, nullptr},
        {500, 534.5, "NoticeMsg_torque_policy"},    {500, 170, "NoticeMsg_status_detail"},
        {300, 630, nullptr},                  {500, 700, nullptr},
    };
    for (const auto& c : cases) {
        const auto* row = editor::hoverRowAt(c.x, c.y);
        if (!c.key) {
            EXPECT_EQ(row, nullptr) << c.x << "," << c.y;
        } else {
            ASSERT_NE(row, nullptr) << c.x << "," << c.y;
            EXPECT_STREQ(row->helpKey, c.key);
        }
    }
    EXPECT_TRUE(editor::insideContent(1, 1));
    // The content area leaves out its own edges, so 0, 1024 and 768 are already outside.
    EXPECT_FALSE(editor::insideContent(0, 300));
    EXPECT_FALSE(editor::insideContent(1024, 300));
    EXPECT_FALSE(editor::insideContent(500, 768));
}

TEST(HoverRows, EveryRowHasBothEdgesWhereTheyBelong) {
    // Lower edge of each row, from the top down. Neighbouring edges are 26 to 29 apart and a row
    // is 25 high, so rows never touch and a point exactly on an edge belongs to none.
    const std::pair<double, const char*> rows[] = {
        {618, "NoticeMsg_sid"},
        {589, "NoticeMsg_ack_policy"},
        {560, "NoticeMsg_alarm_led_policy"},
        {534, "NoticeMsg_torque_policy"},
        {505, "NoticeMsg_max_tempertaure"},
        {476, "NoticeMsg_min_voltage"},
        {447, "NoticeMsg_max_voltage"},
        {419, "NoticeMsg_max_load"},
        {392, "NoticeMsg_kp"},
        {363, "NoticeMsg_ki"},
        {334, "NoticeMsg_kd"},
        {305, "NoticeMsg_over_temperature"},
        {277, "NoticeMsg_over_voltage"},
        {249, "NoticeMsg_over_load"},
        {220, "NoticeMsg_calibration_angle"},
        {192, "NoticeMsg_status_error"},
        {164, "NoticeMsg_status_detail"},
        {136, "NoticeMsg_present_voltage"},
        {107, "NoticeMsg_present_temperature"},
        {79, "NoticeMsg_present_load"},
    };
    for (const auto& [lower, key] : rows) {
        const double upper = lower + 25;
        const std::pair<double, double> inside[] = {
            {500, lower + 0.5}, {500, upper - 0.5}, {374.5, lower + 12}, {618.5, lower + 12}};
        for (const auto& [x, y] : inside) {
            const auto* row = editor::hoverRowAt(x, y);
            ASSERT_NE(row, nullptr) << key << " at " << x << "," << y;
            EXPECT_STREQ(row->helpKey, key) << x << "," << y;
        }
        // The edges themselves, for the first row y 618 and 643 and x 374 and 619, where the
        // points above lie just inside.
        const std::pair<double, double> outside[] = {{500, lower}, {500, upper}, {374, lower + 12}, {619, lower + 12}};
        for (const auto& [x, y] : outside) EXPECT_EQ(editor::hoverRowAt(x, y), nullptr) << key << " at " << x << "," << y;
    }
}

TEST(HoverRows, StatusRowsAppendTheCurrentListAndALineBreak) {
    platform::fakes::FakeServices services;
    services.strings->entries = {{"NoticeMsg_status_error", "Errors:"}, {"NoticeMsg_status_detail", "Details:"}};
    state::ErrorMsgShowToMegView = {{"Error", ""}, {"Detail", "\n---\n1. Moving\n"}};
    // With an empty list the heading stands alone, without the line break that follows a filled
    // list.
    EXPECT_EQ(editor::hoverHelpFor(*editor::hoverRowAt(500, 200)), "Errors:");
    EXPECT_EQ(editor::hoverHelpFor(*editor::hoverRowAt(500, 170)), "Details:\n---\n1. Moving\n\n");
    // This row has no status list, and its key has no entry in the strings, so the key itself
    // comes back.
    EXPECT_EQ(editor::hoverHelpFor(*editor::hoverRowAt(500, 630)), "NoticeMsg_sid");
    // The map outlives this test, so it is emptied for the tests that run after it.
    state::ErrorMsgShowToMegView.clear();
}

}  // namespace
}  // namespace kestrel::testing
