// The simulated MCU and its servo: every command answered the way the program relies
// on, and a servo that behaves like one.

#include <gtest/gtest.h>

#include "protocol/mcu_contract.h"
#include "sim/mcu.h"
#include "sim/servo_model.h"
#include "sim/sim_options.h"

namespace kestrel::sim {
namespace {

using B = std::vector<std::uint8_t>;

// The MCU's setup in plain fields (servos on the bus, an item whose read fails or 0,
// not connected).
struct BoardSetup {
    // The defaults are one servo, connected, with no failing item, so a case written with {} is
    // the healthy board.
    int servos = 1;
    // Setting items count from 1, which leaves 0 free to mean none.
    int errorItem = 0;
    bool notConnected = false;
};

struct AnswerCase {
    const char* name;
    BoardSetup setup;
    // A frame is 0xFF, the length of the whole frame, the command, its parameters and 0xFE.
    // Detecting servos is thus FF 04 90 FE, four bytes.
    B command;
    // Refusals have the command byte 0xF9 and a code: 00 unknown command, 01 failed read, 02 wrong
    // length, 03 out of range, 04 no servo. The unconnected board sends a lone 00 instead of a
    // frame.
    B answer;
};

// Test names in ctest carry the case's name, not its bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class McuAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(McuAnswers, AnswerAsTheProgramExpects) {
    ServoModel servo;
    const BoardSetup& setup = GetParam().setup;
    McuSetup mcuSetup;
    mcuSetup.servos = setup.servos;
    // Without this test the 0 that means none would be entered as an item.
    if (setup.errorItem) mcuSetup.errorItems.insert(setup.errorItem);
    mcuSetup.notConnected = setup.notConnected;
    Mcu mcu(mcuSetup, servo);
    // The second argument is the time in seconds. A new servo is built for each case, so a write
    // in one case cannot colour the answer of another.
    EXPECT_EQ(mcu.answer(GetParam().command, 0), GetParam().answer);
}

// Values travel high byte first: 01 90 is 400 and 02 00 is 512. Negative ones are 16-bit two's
// complement, so FF FB writes -5 to item 15, while 00 15 is 21, one above its maximum. Item 0x10
// is 16, a status item, which can't be written. Position 04 00 is 1024, one past the end of
// travel.
INSTANTIATE_TEST_SUITE_P(
    Contract, McuAnswers,
    testing::Values(
        AnswerCase{"DetectOne", {}, {0xFF, 0x04, 0x90, 0xFE}, {0xFF, 0x05, 0x90, 0x01, 0xFE}},
        AnswerCase{"DetectNone", {0, 0, false}, {0xFF, 0x04, 0x90, 0xFE}, {0xFF, 0x05, 0x90, 0x00, 0xFE}},
        AnswerCase{"DetectTwo", {2, 0, false}, {0xFF, 0x04, 0x90, 0xFE}, {0xFF, 0x05, 0x90, 0x02, 0xFE}},
        AnswerCase{"NotConnected", {1, 0, true}, {0xFF, 0x04, 0x90, 0xFE}, {0x00}},
        AnswerCase{"ReadId", {}, {0xFF, 0x05, 0x91, 0x01, 0xFE}, {0xFF, 0x07, 0x91, 0x01, 0x00, 0x01, 0xFE}},
        AnswerCase{"ReadMaxLoadHighByteFirst", {}, {0xFF, 0x05, 0x91, 0x08, 0xFE}, {0xFF, 0x07, 0x91, 0x08, 0x01, 0x90, 0xFE}},
        AnswerCase{"ReadWithErrorItem", {1, 7, false}, {0xFF, 0x05, 0x91, 0x07, 0xFE}, {0xFF, 0x05, 0xF9, 0x01, 0xFE}},
        AnswerCase{"ReadItemOutOfRange", {}, {0xFF, 0x05, 0x91, 0x15, 0xFE}, {0xFF, 0x05, 0xF9, 0x03, 0xFE}},
        AnswerCase{"WriteAcknowledgesTheItem", {}, {0xFF, 0x07, 0x92, 0x0F, 0xFF, 0xFB, 0xFE}, {0xFF, 0x05, 0x92, 0x0F, 0xFE}},
        AnswerCase{"WriteOutOfRange", {}, {0xFF, 0x07, 0x92, 0x0F, 0x00, 0x15, 0xFE}, {0xFF, 0x05, 0xF9, 0x03, 0xFE}},
        AnswerCase{"WriteStatusItem", {}, {0xFF, 0x07, 0x92, 0x10, 0x00, 0x00, 0xFE}, {0xFF, 0x05, 0xF9, 0x03, 0xFE}},
        AnswerCase{"Reboot", {}, {0xFF, 0x04, 0x94, 0xFE}, {0xFF, 0x04, 0x94, 0xFE}},
        AnswerCase{"Reset", {}, {0xFF, 0x04, 0x95, 0xFE}, {0xFF, 0x04, 0x95, 0xFE}},
        AnswerCase{"ReadPosition", {}, {0xFF, 0x04, 0x97, 0xFE}, {0xFF, 0x06, 0x97, 0x02, 0x00, 0xFE}},
        AnswerCase{"SetPositionBeyondTravel", {}, {0xFF, 0x06, 0x96, 0x04, 0x00, 0xFE}, {0xFF, 0x05, 0xF9, 0x03, 0xFE}},
        AnswerCase{"UnknownCommand", {}, {0xFF, 0x04, 0x99, 0xFE}, {0xFF, 0x05, 0xF9, 0x00, 0xFE}},
        AnswerCase{"WrongLength", {}, {0xFF, 0x05, 0x90, 0x00, 0xFE}, {0xFF, 0x05, 0xF9, 0x02, 0xFE}},
        AnswerCase{"NoServoOnTheBus", {0, 0, false}, {0xFF, 0x05, 0x91, 0x01, 0xFE}, {0xFF, 0x05, 0xF9, 0x04, 0xFE}}),
    [](const auto& info) { return std::string(info.param.name); });

// The last argument of write, read, reboot and factoryReset is the model's time in seconds, and
// the calls pass it in rising order.
TEST(ServoModel, WritesSurviveARebootButNotAFactoryReset) {
    ServoModel servo;
    ASSERT_TRUE(servo.write(protocol::item::Kp, 321, 0));
    ASSERT_TRUE(servo.write(protocol::item::CalibrationAngle, -5, 0));
    servo.reboot(1);
    EXPECT_EQ(servo.read(protocol::item::Kp, 1), 321);
    // The value comes back signed, as -5 and not as its 16-bit pattern 65531.
    EXPECT_EQ(servo.read(protocol::item::CalibrationAngle, 1), -5);
    servo.factoryReset(2);
    // Compared with factoryValue, so a change of the factory setting needs no change here.
    EXPECT_EQ(servo.read(protocol::item::Kp, 2), ServoModel::factoryValue(protocol::item::Kp));
    EXPECT_EQ(servo.read(protocol::item::CalibrationAngle, 2), 0);
}

TEST(ServoModel, MovesAtFiniteSpeedAndStopsOnTorqueRelease) {
    ServoModel servo;
    ASSERT_TRUE(servo.setPosition(1000, 0));
    // The move starts at 512. At about 1000 units a second it is near 612 after 0.1 s and needs
    // about half a second for the 488 units to 1000, so 2.0 s is ample.
    const int early = servo.position(0.1);
    EXPECT_GT(early, 512);
    EXPECT_LT(early, 1000);
    EXPECT_TRUE(servo.read(protocol::item::StatusDetail, 0.1) & protocol::status::DetailMoving);
    EXPECT_EQ(servo.position(2.0), 1000);
    EXPECT_TRUE(servo.read(protocol::item::StatusDetail, 2.0) & protocol::status::DetailInPosition);

    // Sent back towards 0 and released 0.1 s later, while still well short of the target.
    ASSERT_TRUE(servo.setPosition(0, 2.0));
    servo.releaseTorque(2.1);
    const int released = servo.position(2.1);
    // Nearly three seconds on, the position is unchanged. A model that kept the old target would
    // have reached 0 by then.
    EXPECT_EQ(servo.position(5.0), released);
    EXPECT_FALSE(servo.read(protocol::item::StatusDetail, 5.0) & protocol::status::DetailTorqueOn);
}

TEST(ServoModel, LiveValuesDriftWithinPlausibleBounds) {
    ServoModel servo;
    // Collects the distinct readings, because a constant voltage would pass the bounds below as
    // well.
    std::set<int> voltages;
    for (int step = 0; step < 600; ++step) {
        // 600 steps of 0.1 s cover about a minute of model time.
        const double t = step * 0.1;
        const int voltage = servo.read(protocol::item::PresentVoltage, t);
        voltages.insert(voltage);
        EXPECT_GE(voltage, 65);
        EXPECT_LE(voltage, 80);
        const int temperature = servo.read(protocol::item::PresentTemperature, t);
        EXPECT_GE(temperature, 20);
        EXPECT_LE(temperature, 45);
    }
    EXPECT_GT(voltages.size(), 1u) << "the supply voltage wanders";
}

TEST(ServoModel, OverLimitSetsItsBitAfterTheCheckPeriodAndShutsDown) {
    ServoModel servo;
    ASSERT_TRUE(servo.setPosition(600, 0));
    ASSERT_TRUE(servo.write(protocol::item::MaxTemperature, 10, 0));   // well below room temperature
    ASSERT_TRUE(servo.write(protocol::item::OverTemperaturePeriod, 50, 0));  // 0.5 s
    // The period is counted from here: the read at 0.3 s comes 0.29 s in, short of the 0.5 s, and
    // the one at 0.7 s comes 0.69 s in. The condition must therefore last before its bit is set.
    servo.read(protocol::item::StatusError, 0.01);  // the condition begins
    EXPECT_FALSE(servo.read(protocol::item::StatusError, 0.3) & protocol::status::OverTemperature);
    EXPECT_TRUE(servo.read(protocol::item::StatusError, 0.7) & protocol::status::OverTemperature);
    // Torque policy 1 (factory): the servo shut down.
    const int detail = servo.read(protocol::item::StatusDetail, 0.7);
    // The error has two effects, the shutdown flag set and the torque dropped, and both are
    // checked on one reading.
    EXPECT_TRUE(detail & protocol::status::DetailShutDown);
    EXPECT_FALSE(detail & protocol::status::DetailTorqueOn);

    // The cause is removed before the reboot. Written settings survive a reboot, so the new limit
    // of 80 still holds afterwards.
    ASSERT_TRUE(servo.write(protocol::item::MaxTemperature, 80, 1.0));
    servo.reboot(1.0);
    // The whole error word must be 0, not just the temperature bit.
    EXPECT_EQ(servo.read(protocol::item::StatusError, 1.1), 0);
    EXPECT_FALSE(servo.read(protocol::item::StatusDetail, 1.1) & protocol::status::DetailShutDown);
}

// Each fault changes what it names, measured against the healthy servo over the
// same moves: stuck stops the output for good, slow takes ten times as long, load
// reads its value throughout, hot warms far faster while holding.
TEST(ServoModel, FaultsChangeWhatTheyName) {
    namespace item = protocol::item;
    // What one run is measured by, so that a faulty servo can be set against the healthy one.
    struct Run {
        double reachedAt = -1;  // when the position first read 600, or -1
        int finalPosition = 0;
        // A set of distinct values: its size tells whether the load varies, and its content
        // whether a forced load held throughout.
        std::set<int> loads;
        int temperatureRise = 0;
    };
    // Each call builds its own servo and repeats the same move and reading times, so a difference
    // between two runs comes from the faults passed in.
    const auto run = [](ServoFaults faults) {
        ServoModel servo(0, 1, faults);
        Run out;
        const int startTemperature = servo.read(item::PresentTemperature, 0);
        servo.setPosition(700, 0);  // from 512, through 600
        // 400 ticks of 0.01 s make 4 s. That is enough for the slow servo too: 188 units at about
        // 100 a second take 1.9 s.
        for (int tick = 1; tick <= 400; ++tick) {
            const double t = tick * 0.01;
            const int position = servo.position(t);
            // The -1 marks that 600 has not been reached yet, so later ticks don't overwrite the
            // first time.
            if (position >= 600 && out.reachedAt < 0) out.reachedAt = t;
            out.loads.insert(servo.read(item::PresentLoad, t));
            out.finalPosition = position;
        }
        out.temperatureRise = servo.read(item::PresentTemperature, 4.0) - startTemperature;
        return out;
    };
    const Run healthy = run({});
    EXPECT_EQ(healthy.finalPosition, 700);
    // From 512 to 600 is 88 units, or 0.088 s, which the 0.01 s ticks first show at 0.09.
    EXPECT_NEAR(healthy.reachedAt, 0.09, 0.02) << "about 1000 units a second";
    EXPECT_GT(healthy.loads.size(), 3u) << "the load varies";
    EXPECT_LE(healthy.temperatureRise, 1);

    // The fields are, in order, the stuck position, slow, the load and hot; an empty optional
    // leaves that fault out.
    const Run stuck = run({600, false, std::nullopt, false});
    EXPECT_EQ(stuck.finalPosition, 600);

    const Run slow = run({std::nullopt, true, std::nullopt, false});
    EXPECT_EQ(slow.finalPosition, 700);
    // A tenth of the speed turns 0.088 s into about 0.88 s, against an expected 0.9.
    EXPECT_NEAR(slow.reachedAt, healthy.reachedAt * 10, 0.05);

    const Run loaded = run({std::nullopt, false, 150, false});
    // Equality with a set of one value means that no tick read anything else, neither while moving
    // nor at rest.
    EXPECT_EQ(loaded.loads, std::set<int>{150});

    const Run hot = run({std::nullopt, false, std::nullopt, true});
    // The healthy run may rise by 1 at most over the same 4 s, so the two can't be confused.
    EXPECT_GE(hot.temperatureRise, 10) << "holding at a load of about 10 for 4 s";
}

struct OptionsCase {
    std::vector<std::string> args;
    bool ok;
};

TEST(SimOptions, ParsesTheCommandLine) {
    // The second argument is the user's runtime folder, or null when there is none. A repeated
    // --error adds to a set, so both 7 and 16 are kept.
    auto parsed = parseSimOptions({"kestrel-sim", "--servos", "2", "--wire-time", "--split", "--error", "7", "--error",
                                   "16", "--not-connected", "--unplug-after", "1.5", "--link", "/tmp/x/usb-a"},
                                  nullptr);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.options.servos, 2);
    EXPECT_TRUE(parsed.options.wireTime);
    EXPECT_TRUE(parsed.options.split);
    EXPECT_EQ(parsed.options.errorItems, (std::set<int>{7, 16}));
    EXPECT_TRUE(parsed.options.notConnected);
    EXPECT_DOUBLE_EQ(*parsed.options.unplugAfter, 1.5);
    EXPECT_EQ(parsed.options.link, "/tmp/x/usb-a");
    EXPECT_EQ(parsed.options.faults, ServoFaults{}) << "no fault unless asked";

    const auto faulty = parseSimOptions(
        {"kestrel-sim", "--link", "/x", "--fault", "stuck=300", "--fault", "slow", "--fault", "load=90", "--fault", "hot"},
        nullptr);
    ASSERT_FALSE(faulty.error) << *faulty.error;
    // Repeated --fault options add up too: four of them fill the four fields of one ServoFaults.
    EXPECT_EQ(faulty.options.faults, (ServoFaults{300, true, 90, true}));

    // Without --link the port's path is made from the runtime folder.
    EXPECT_EQ(parseSimOptions({"kestrel-sim"}, "/run/user/7").options.link, "/run/user/7/kestrel/ports/usb-kestrel-sim");

    // The numbers stand just past their limits: 3 servos, item 21, position 1024, loads 256 and
    // -1. Others lack a value, or give one to a fault that takes none. Apart from the first and
    // the bare --link, the cases name a valid link, so a missing path can't be the reason for
    // their error.
    const OptionsCase bad[] = {
        {{"kestrel-sim"}, false},  // no runtime folder and no --link
        {{"kestrel-sim", "--link", "/x", "--servos", "3"}, false},
        {{"kestrel-sim", "--link", "/x", "--error", "21"}, false},
        {{"kestrel-sim", "--link", "/x", "--unplug-after", "soon"}, false},
        {{"kestrel-sim", "--link", "/x", "--frobnicate"}, false},
        {{"kestrel-sim", "--link"}, false},
        {{"kestrel-sim", "--link", "/x", "--fault", "stuck=1024"}, false},
        {{"kestrel-sim", "--link", "/x", "--fault", "stuck"}, false},
        {{"kestrel-sim", "--link", "/x", "--fault", "load=256"}, false},
        {{"kestrel-sim", "--link", "/x", "--fault", "load=-1"}, false},
        {{"kestrel-sim", "--link", "/x", "--fault", "slow=2"}, false},
        {{"kestrel-sim", "--link", "/x", "--fault", "wobbly"}, false},
        {{"kestrel-sim", "--link", "/x", "--fault"}, false},
    };
    for (const auto& c : bad) EXPECT_TRUE(parseSimOptions(c.args, nullptr).error) << c.args.back();
}

}  // namespace
}  // namespace kestrel::sim
