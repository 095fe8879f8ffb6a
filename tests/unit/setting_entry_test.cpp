// Checking typed settings and positions: the character and range checks, the
// restore of the last-read text, and the position field's typing and commit.

#include <gtest/gtest.h>

#include "editor/position_field.h"
#include "editor/setting_validation.h"
#include "protocol/parameter_map.h"
#include "support/link_fixture.h"

namespace kestrel::testing {
namespace {

// The range text holds %d and %@ and ends in a space on purpose: the alert must show all of it
// unchanged, followed directly by the bounds.
class SettingEntry : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        fakes.strings->entries = {{"Error", "Error!"}, {"Confirm", "OK!"},
                                  {"Setting_value_is_out_of_range", "Allowed: %d%@ "}};
    }
};

TEST_F(SettingEntry, AcceptsOrRefusesAndRestoresTheLastReadText) {
    struct Case {
        const char* identifier;
        const char* typed;
        const char* bounds;  // nullptr when accepted
    };
    // An empty text is accepted. Rows that start at 0 refuse any minus sign, even in "-0", whose
    // value would be in range. The calibration angle allows the sign, and "-" and "12-3" pass
    // there without an alert. "99999999999" does not fit in 32 bits and must be refused, not
    // wrapped into range; the full-width zero is refused as not being a plain digit.
    const Case cases[] = {
        {"sid", "253", nullptr},        {"sid", "254", "0~253"},        {"sid", "", nullptr},
        {"sid", "-1", "0~253"},         {"sid", "+5", "0~253"},         {"sid", " 5", "0~253"},
        {"sid", "5.0", "0~253"},        {"sid", "5a", "0~253"},         {"sid", "99999999999", "0~253"},
        {"maxload", "512", nullptr},    {"maxload", "513", "0~512"},    {"kp", "32766", nullptr},
        {"kd", "32767", "0~32766"},     {"overload", "255", nullptr},   {"overtemp", "256", "0~255"},
        {"calangle", "-20", nullptr},   {"calangle", "20", nullptr},    {"calangle", "-21", "-20~20"},
        {"calangle", "21", "-20~20"},   {"calangle", "12-3", nullptr},  {"calangle", "-", nullptr},
        {"maxtemp", "０", "0~253"},      {"sid", "5-", "0~253"},         {"sid", "-0", "0~253"},
        {"sid", "1-2", "0~253"},
    };
    for (const auto& c : cases) {
        // The identifier leads to a bounds row, its item number to the parameter table, and that
        // to the field and the key of its last-read text: "sid" ends at the field "sID_value" in
        // this way.
        const auto* row = editor::settingBoundsFor(c.identifier);
        ASSERT_NE(row, nullptr) << c.identifier;
        const auto* item = protocol::parameterItem(row->item);
        // Not a number and not among the typed texts, so finding it in the field proves a restore.
        state::textFieldValue[item->lastReadKey] = "last";
        auto& field = view(item->fieldKey);
        field.setText(c.typed);
        // Alerts pile up in the fake, so they are cleared for each case to let the count speak for
        // that case alone.
        fakes.alerts->shown.clear();

        editor::settingEntered(c.identifier, field);
        if (!c.bounds) {
            EXPECT_TRUE(fakes.alerts->shown.empty()) << c.identifier << " '" << c.typed << "'";
            EXPECT_EQ(field.text(), c.typed);
            continue;
        }
        // An ASSERT leaves the test here if no alert came, before shown[0] is read from an empty
        // list.
        ASSERT_EQ(fakes.alerts->shown.size(), 1u) << c.identifier << " '" << c.typed << "'";
        EXPECT_EQ(fakes.alerts->shown[0].message, "Error!");
        // The table's text is put in front of the bounds as it stands, never as a format.
        EXPECT_EQ(fakes.alerts->shown[0].informative, std::string("Allowed: %d%@ ") + c.bounds);
        EXPECT_EQ(fakes.alerts->shown[0].buttons, std::vector<std::string>{"OK!"});
        EXPECT_EQ(field.text(), "last");
    }
}

// Fields, last-read keys and bounds are written out here instead of being looked up, so a wrong
// link or limit in the program's own tables shows up as a failure.
TEST_F(SettingEntry, EveryRowAcceptsBothBoundsAndRefusesOneBeyondEach) {
    struct Row {
        const char* identifier;
        const char* field;
        const char* lastReadKey;
        std::int32_t min, max;
    };
    const Row rows[] = {
        {"sid", "sID_value", "sID", 0, 253},
        {"maxtemp", "MaxTemp_value", "maxTemp", 0, 253},
        {"minvolt", "MinVolt_value", "minVolt", 0, 253},
        {"maxvolt", "MaxVolt_value", "maxVolt", 0, 253},
        {"maxload", "MaxLoad_value", "maxLoad", 0, 512},
        {"kp", "Kp_value", "kp", 0, 32766},
        {"ki", "Ki_value", "ki", 0, 32766},
        {"kd", "Kd_value", "kd", 0, 32766},
        {"overtemp", "OverTemp_value", "overTemp", 0, 255},
        {"overvolt", "OverVolt_value", "overVolt", 0, 255},
        {"overload", "OverLoad_value", "overLoad", 0, 255},
        {"calangle", "CalibrationAngle_value", "calibrationAngle", -20, 20},
    };
    for (const auto& row : rows) {
        // For "sid" this gives -1, 0, 253 and 254. Where the minimum is 0, the value below it is
        // already refused for its minus sign; the calibration angle, with -21, is the row that
        // tests the lower limit as a number.
        const std::pair<std::int32_t, bool> values[] = {
            {row.min - 1, false}, {row.min, true}, {row.max, true}, {row.max + 1, false}};
        for (const auto& [value, accepted] : values) {
            state::textFieldValue[row.lastReadKey] = "last";
            auto& field = view(row.field);
            field.setText(std::to_string(value));
            fakes.alerts->shown.clear();
            editor::settingEntered(row.identifier, field);
            const std::string what = std::string(row.identifier) + " " + std::to_string(value);
            if (accepted) {
                EXPECT_TRUE(fakes.alerts->shown.empty()) << what;
                EXPECT_EQ(field.text(), std::to_string(value)) << what;
                continue;
            }
            ASSERT_EQ(fakes.alerts->shown.size(), 1u) << what;
            EXPECT_EQ(fakes.alerts->shown[0].informative,
                      "Allowed: %d%@ " + std::to_string(row.min) + "~" + std::to_string(row.max))
                << what;
            EXPECT_EQ(field.text(), "last") << what << ": the field goes back to the value read last";
        }
    }
}

// With no bounds row there is nothing to check against and nothing to restore, so even "abc" stays
// without an alert. The entry is still logged under its identifier.
TEST_F(SettingEntry, AFieldOutsideTheTableIsLeftAlone) {
    view("ACK_value").setText("abc");
    editor::settingEntered("ack", view("ACK_value"));
    editor::settingEntered("", view("ACK_value"));
    EXPECT_TRUE(fakes.alerts->shown.empty());
    EXPECT_EQ(text("ACK_value"), "abc");
    EXPECT_TRUE(fakes.log->contains("text.tag=ack"));
}

class PositionEntry : public LinkFixture {
protected:
    // A commit sends a position only while this word is "true", so the sending tests need it from
    // the start.
    void SetUp() override {
        LinkFixture::SetUp();
        state::CanUseKestrel = "true";
    }
    // Runs both handlers as real typing would, and each checks the text for itself: a valid text
    // moves the knob twice, and a bad one raises two alerts.
    void typeAndCommit(const std::string& text) {
        angle().setText(text);
        field.controlTextDidChange("angle");
        field.controlTextDidEndEditing("angle");
    }

    platform::fakes::InMemoryView& angle() { return angle_; }

    std::vector<std::int32_t> knob;
    std::string textMouseFlag;
    protocol::Function command;
    platform::fakes::InMemoryView angle_;
    // Declared last because members are initialised in declaration order and the field is built
    // from the view, the command object and the flag above it. Tests change the flag after
    // construction and expect the field to see it.
    editor::PositionField field{angle_, command, [this](std::int32_t p) { knob.push_back(p); }, textMouseFlag};
};

TEST_F(PositionEntry, TheKnobFollowsEveryValidKeystrokeAndOnlyTheCommitSends) {
    for (const char* typed : {"1", "10", "102", "1023"}) {
        angle().setText(typed);
        field.controlTextDidChange("angle");
    }
    EXPECT_EQ(knob, (std::vector<std::int32_t>{1, 10, 102, 1023}));
    EXPECT_TRUE(port->written.empty());
    field.controlTextDidEndEditing("angle");
    // The position goes out high byte first: 1023 is 0x03FF, sent as 03 FF. The four keystrokes
    // before it moved the knob but wrote nothing.
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{{0xFF, 0x06, 0x96, 0x03, 0xFF, 0xFE}}));
    EXPECT_TRUE(fakes.log->contains("DidChange=1023"));
    EXPECT_TRUE(fakes.log->contains("EndEditing=1023"));
}

TEST_F(PositionEntry, OutOfRangeOrNonDigitTextsRaiseThePositionAlert) {
    angle().setText("1024");
    field.controlTextDidChange("angle");
    ASSERT_EQ(fakes.alerts->shown.size(), 1u);
    EXPECT_EQ(fakes.alerts->shown[0].message, "Error");
    EXPECT_EQ(fakes.alerts->shown[0].informative, "Please enter 0~1023 integer.");
    EXPECT_EQ(fakes.alerts->shown[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(knob.empty());

    for (const char* typed : {"-1", "12a", "99999999999"}) typeAndCommit(typed);
    // One alert from "1024" above, plus two for each of the three texts here, one on the change
    // and one on the commit: 1 + 3 * 2 = 7.
    EXPECT_EQ(fakes.alerts->shown.size(), 7u);
    EXPECT_TRUE(port->written.empty());
    EXPECT_EQ(angle().text(), "99999999999") << "the text stays as typed";
}

// Leading zeros do not make the text octal: "0012" is 12, sent as 00 0C. The empty text counts as
// position 0 and is sent as well, so committing a cleared field moves the servo to 0.
TEST_F(PositionEntry, LeadingZerosAndTheEmptyTextArePositions) {
    typeAndCommit("0012");
    typeAndCommit("");
    EXPECT_EQ(knob, (std::vector<std::int32_t>{12, 12, 0, 0}));
    EXPECT_EQ(takeFrames(), (std::vector<Bytes>{{0xFF, 0x06, 0x96, 0x00, 0x0C, 0xFE},
                                                {0xFF, 0x06, 0x96, 0x00, 0x00, 0xFE}}));
}

TEST_F(PositionEntry, TheCommitSendsOnlyWhileAServoIsUsableAndTheLastPressWasOnTheDial) {
    // Both "fail" and no value at all must block sending; 300 and 301 are valid positions, so
    // nothing but this word holds them back.
    state::CanUseKestrel = "fail";
    typeAndCommit("300");
    state::CanUseKestrel.reset();
    typeAndCommit("301");
    EXPECT_TRUE(port->written.empty());

    state::CanUseKestrel = "true";
    textMouseFlag = "MouseDown";
    // This text would raise an alert if it were checked, so the missing alert shows that the
    // commit stops before the check. The change handler is left out, to test the commit on its
    // own.
    angle().setText("abc");
    field.controlTextDidEndEditing("angle");
    EXPECT_TRUE(fakes.alerts->shown.empty()) << "after a press outside the dial a commit does nothing at all";
    EXPECT_TRUE(port->written.empty());
}

}  // namespace
}  // namespace kestrel::testing
