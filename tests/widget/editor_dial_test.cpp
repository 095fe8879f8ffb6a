// The position dial: presses and drags in window coordinates, the dead arc and its
// stops, the knob, the texts, the flags, the log and the frames sent.

#include <QLineEdit>

#include "editor/dial_geometry.h"
#include "editor_fixture.h"

namespace kestrel::widget_tests {
namespace {

struct Press {
    double x, y;
    const char* position;  // the position field's text
    int knobX, knobY;      // the knob point written to TXcmd and RXcmd
    const char* quadrant;  // the quadrant logged, or nullptr on an axis
};

const Press kPresses[] = {
    {880, 539, "204", 883, 539, nullptr},       // right of the centre: 3.41 x 60 = 204.6
    {760, 539, "818", 751, 539, nullptr},       // left
    {867, 589, "358", 863, 585, "第一象限"},    // 45 degrees: 358.05
    {767, 589, "664", 770, 585, "第二象限"},    // 135 degrees: 664.95
    {767, 489, "971", 770, 492, "第三象限"},    // 225 degrees
    {867, 489, "51", 863, 492, "第四象限"},     // 315 degrees
    {817, 600, "511", 817, 605, nullptr},       // straight above: 90 degrees
    {817, 480, "0", 850, 481, nullptr},         // straight below: 270, the 300-degree stop
    {800, 440, "1023", 784, 481, "第三象限"},   // 260.3 degrees: the 240-degree stop
    {830, 440, "0", 850, 481, "第四象限"},      // 277.5 degrees: the 300-degree stop
    {816, 440, "1023", 784, 481, "第三象限"},   // just left of straight down
    {818, 440, "0", 850, 481, "第四象限"},      // just right of it
};

class DialTest : public EditorTest {
public:
    QPointF knobFrameOrigin() const { return editor->knobOrigin(); }
};

TEST_F(DialTest, PressesMoveTheKnobAndShowThePosition) {
    for (const auto& p : kPresses) {
        SCOPED_TRACE(testing::Message() << "press at " << p.x << "," << p.y);
        services.log->lines.clear();
        editor->TextMouseFlag = "MouseDown";
        press(p.x, p.y);
        EXPECT_EQ(text("angle").toStdString(), p.position);
        EXPECT_EQ(text("TXcmd").toInt(), p.knobX);
        EXPECT_EQ(text("RXcmd").toInt(), p.knobY);
        // The knob is centred on the knob point: frame origin = point - 11, unrounded.
        EXPECT_NEAR(knobFrameOrigin().x(), p.knobX - 11, 1.0);
        EXPECT_NEAR(knobFrameOrigin().y(), p.knobY - 11, 1.0);
        // The widget sits on the nearest whole pixels.
        const QRect frame = child("MotorPoint")->geometry();
        EXPECT_NEAR(frame.x(), knobFrameOrigin().x(), 0.5);
        EXPECT_NEAR(768 - (frame.y() + 22), knobFrameOrigin().y(), 0.5);
        EXPECT_EQ(frame.size(), QSize(22, 22));
        EXPECT_EQ(p.quadrant != nullptr && services.log->contains(p.quadrant), p.quadrant != nullptr);
        EXPECT_EQ(editor->TextMouseFlag, "");
        EXPECT_EQ(state::limitFlag, "");  // a press alone does not set it
    }
}

TEST_F(DialTest, LogsTheAngleTheKnobOffsetAndTheRawPosition) {
    press(880, 539);
    const auto& lines = services.log->lines;
    const std::vector<std::string> expected = {"angel=0.000000", "a=66.000000,b=0.000000", "calfloat=204.600006"};
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), expected);

    // A drag on the free arc logs no knob offset; on a stop it does.
    services.log->lines.clear();
    drag(880, 539);
    EXPECT_EQ(lines, (std::vector<std::string>{"angel=0.000000", "calfloat=204.600006"}));
    services.log->lines.clear();
    drag(817, 480);
    EXPECT_EQ(lines, (std::vector<std::string>{"angel=270.000000", "a=33.000000,b=-57.157677"}));
}

TEST_F(DialTest, TheEdgesOfTheDialBoxAreOutside) {
    const QRect knobBefore = child("MotorPoint")->geometry();
    for (const auto& [x, y] : {std::pair{717.0, 539.0}, {917.0, 539.0}, {817.0, 439.0}, {817.0, 639.0}, {100.0, 100.0}}) {
        services.log->lines.clear();
        editor->TextMouseFlag = "";
        press(x, y);
        EXPECT_EQ(services.log->lines, std::vector<std::string>{"Other Area"});
        EXPECT_EQ(editor->TextMouseFlag, "MouseDown");
    }
    EXPECT_EQ(child("MotorPoint")->geometry(), knobBefore);
    EXPECT_EQ(text("angle"), "");
}

TEST_F(DialTest, DragsSetLimitFlagAndReleasesClearIt) {
    const QRect knobBefore = child("MotorPoint")->geometry();
    drag(100, 100);  // outside the dial: only the flag
    EXPECT_EQ(state::limitFlag, "MouseIn");
    EXPECT_EQ(child("MotorPoint")->geometry(), knobBefore);
    EXPECT_EQ(editor->TextMouseFlag, "");  // drags leave it alone

    drag(817, 600);
    EXPECT_EQ(text("angle"), "511");
    release(817, 600);
    EXPECT_EQ(state::limitFlag, "");
    EXPECT_EQ(services.log->lines.back(), "MouseUp");

    // Every release clears it, also one after a press without a drag.
    state::limitFlag = "MouseIn";
    press(880, 539);
    release(880, 539);
    EXPECT_EQ(state::limitFlag, "");
}

TEST_F(DialTest, SendsThePositionOnEveryPressAndDragOnlyWithAServo) {
    auto port = attachPort();
    press(880, 539);
    drag(817, 600);
    EXPECT_TRUE(port->written.empty());
    EXPECT_EQ(text("TXcmd"), "817");  // the knob point stays in the monitor

    state::CanUseKestrel = "true";
    press(880, 539);
    drag(817, 600);
    drag(817, 480);
    drag(200, 200);  // outside: nothing
    ASSERT_EQ(port->written.size(), 3u);
    const std::vector<std::uint8_t> frames[] = {{0xFF, 6, 0x96, 0x00, 0xCC, 0xFE},
                                                {0xFF, 6, 0x96, 0x01, 0xFF, 0xFE},
                                                {0xFF, 6, 0x96, 0x00, 0x00, 0xFE}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::vector<std::uint8_t>(port->written[i].begin(), port->written[i].begin() + 6), frames[i]);
        EXPECT_EQ(port->written[i].size(), 50u);
    }
    EXPECT_EQ(text("TXcmd"), "TX: ff 6 96 0 0 fe");
}

TEST_F(DialTest, ThePressOnTheCentreHasNoDirection) {
    const QRect knobBefore = child("MotorPoint")->geometry();
    auto port = attachPort();
    state::CanUseKestrel = "true";
    editor->TextMouseFlag = "MouseDown";
    press(817, 539);
    EXPECT_EQ(child("MotorPoint")->geometry(), knobBefore);
    EXPECT_TRUE(port->written.empty());
    EXPECT_EQ(editor->TextMouseFlag, "");
}

TEST_F(DialTest, UpdateMotorValuePlacesTheKnobAndSendsNothing) {
    auto port = attachPort();
    state::CanUseKestrel = "true";
    const struct {
        std::int32_t position;
        double theta;
    } cases[] = {{0, 300}, {1023, 240}, {511, 89.853}, {204, 359.824}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        editor->UpdateMotorValue(c.position);
        EXPECT_EQ(text("angle").toInt(), c.position);
        const double radians = c.theta * 3.14159265358979 / 180;
        EXPECT_NEAR(knobFrameOrigin().x(), 806 + 66 * std::cos(radians), 0.01);
        EXPECT_NEAR(knobFrameOrigin().y(), 528 + 66 * std::sin(radians), 0.01);
    }
    EXPECT_TRUE(services.log->contains("str=511,angle=149.853372"));
    EXPECT_TRUE(port->written.empty());

    const QPointF before = knobFrameOrigin();
    editor->UpdateMotorValue(1024);
    EXPECT_EQ(knobFrameOrigin(), before);
    EXPECT_EQ(text("angle"), "204");
}

TEST(DialGeometry, PositionsAreTruncatedNotRounded) {
    // The knob placed for 205 sits at about 0.12 degrees; a press right there reads 204.
    const float theta = editor::dialAngleForPosition(205);
    EXPECT_NEAR(theta, 0.117, 0.001);
    const auto knob = editor::knobOffsetForAngle(theta);
    const auto reading = editor::readDial(817.0 + double{knob.kx}, 539.0 + double{knob.ky});
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->position, 204);

    // Between 59 and 60 degrees of travel the angle comes out slightly negative.
    EXPECT_LT(editor::dialAngleForPosition(203), 0);
    EXPECT_NEAR(editor::dialAngleForPosition(203), -0.469, 0.001);
}

TEST(DialGeometry, TheFreeArcGivesZeroTo1022AndOnlyTheStopGives1023) {
    std::int32_t lowest = 2000, highest = -1;
    for (double degrees = 0; degrees < 360; degrees += 0.01) {
        const double r = 80, x = 817 + r * std::cos(degrees * 3.14159265358979 / 180);
        const double y = 539 + r * std::sin(degrees * 3.14159265358979 / 180);
        const auto reading = editor::readDial(x, y);
        ASSERT_TRUE(reading);
        if (reading->arc != editor::DialArc::Free) {
            EXPECT_EQ(reading->position, reading->arc == editor::DialArc::Stop240 ? 1023 : 0);
            continue;
        }
        lowest = std::min(lowest, reading->position);
        highest = std::max(highest, reading->position);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 1022);
}

TEST(DialGeometry, KnobReferenceTruncatesTowardZero) {
    const struct {
        double x, y;
        std::int32_t refX, refY;
    } cases[] = {{806.0, 593.0, 806, 528}, {806.0, 30.5, 806, -34}, {-3.7, 100.9, -3, 35}};
    for (const auto& c : cases) {
        const auto reference = editor::knobReferenceFor(c.x, c.y);
        EXPECT_EQ(reference.x, c.refX);
        EXPECT_EQ(reference.y, c.refY);
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
