/*
 * Simulates the servo on demand: nothing runs between calls, and the calls that take a time bring
 * the state up to it through advance(). One step moves the position, derives the load from the
 * motion, then temperature and voltage from the load, and last lets updateLimits() judge the
 * results. That order matters, since each stage uses values the one before has just set. A second
 * call with the same time changes nothing more, so several registers can be read from one moment.
 */
#include "sim/servo_model.h"

#include <algorithm>
#include <cmath>

#include "protocol/mcu_contract.h"

namespace kestrel::sim {

namespace item = protocol::item;
namespace status = protocol::status;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRoomTemperature = 28.0;
constexpr double kWarmingTime = 20.0;     // seconds for the temperature to close most of a gap
constexpr double kSupplyVoltage = 74.0;   // register units
constexpr double kTickSeconds = 0.01;     // the check periods count 10 ms ticks

// Both bounds are inclusive. The table is indexed by item number, so entry 0 is only a filler and
// the order of the rows must not change.
struct Setting {
    int factory;
    int min;
    int max;
};

// Items 1..15: factory value and accepted range.
constexpr Setting kSettings[16] = {
    {0, 0, 0},
    {1, 0, 253},     // bus ID
    {2, 0, 2},       // reply policy: all commands reply
    {0, 0, 1},       // alarm LED policy: system error alarm
    {1, 0, 1},       // torque policy: shut down on over-limit
    {80, 0, 253},    // maximum temperature, degrees Celsius
    {60, 0, 253},    // minimum voltage
    {90, 0, 253},    // maximum voltage
    {400, 0, 512},   // maximum load
    {200, 0, 32766}, // Kp
    {0, 0, 32766},   // Ki
    {50, 0, 32766},  // Kd
    {100, 0, 255},   // over-temperature check period (ticks)
    {100, 0, 255},   // over-voltage check period (ticks)
    {100, 0, 255},   // over-load check period (ticks)
    {0, -20, 20},    // calibration angle
};

// Guards the table and settings_ against an index outside 1..15.
bool isSetting(int number) { return number >= item::FirstSetting && number <= item::LastSetting; }

}  // namespace

// The first step is measured from `now`, and the same seed with the same sequence of calls gives
// the same noise.
ServoModel::ServoModel(double now, std::uint32_t seed, ServoFaults faults)
    : faults_(faults), time_(now), random_(seed) {
    for (int i = item::FirstSetting; i <= item::LastSetting; ++i) settings_[static_cast<std::size_t>(i)] = factoryValue(i);
    // Zero would count as a start time, since only negative values mean that a condition is not
    // present.
    overSince_.fill(-1);
}

int ServoModel::factoryValue(int number) { return isSetting(number) ? kSettings[number].factory : 0; }

std::pair<int, int> ServoModel::settingRange(int number) {
    // An empty range: no value is both at least 0 and at most -1, so write() refuses items that
    // are not settings without a test of its own.
    if (!isSetting(number)) return {0, -1};
    return {kSettings[number].min, kSettings[number].max};
}

// All noise comes from one generator, so adding, removing or reordering a draw changes every later
// value for a given seed. A fixed load already skips one draw per step.
double ServoModel::noise(double amplitude) {
    std::uniform_real_distribution<double> spread(-amplitude, amplitude);
    return spread(random_);
}

void ServoModel::advance(double now) {
    // An equal or earlier time is ignored, which keeps dt positive in the steps below.
    if (now <= time_) return;
    const double dt = now - time_;
    time_ = now;

    // With torque off the target is the present position, so the servo rests wherever it is.
    const double target = torqueOn_ ? goalPosition_ : presentPosition_;
    // A step of 0.02 s covers 20 units, or 2 for a slow servo.
    const double step = (faults_.slow ? kSpeed / 10 : kSpeed) * dt;
    // A jammed servo keeps pushing towards its goal: it works as hard as when moving.
    const bool moving = torqueOn_ && std::abs(target - presentPosition_) > 0.5;
    // `moving` was settled before this call, so the step that reaches the goal still counts as
    // moving for the load.
    if (moving) travel(target, step);

    // Load: what the motor works against; temperature follows it slowly; the supply
    // sags a little under load and wanders.
    const double loadTarget = moving ? 65.0 : torqueOn_ ? 10.0 : 1.0;
    // The idle load of 1 with noise of up to 3 either way could fall below zero, hence the floor.
    load_ = faults_.load ? *faults_.load : std::max(0.0, loadTarget + noise(3.0));
    const double warmTo = kRoomTemperature + load_ / 10.0;
    // The exponential makes the warming independent of how finely time is stepped, apart from the
    // noise: 20 s in one step or in many closes about 63% of the gap to a constant warmTo.
    temperature_ += (warmTo - temperature_) * (1.0 - std::exp(-dt / kWarmingTime)) + noise(0.05);
    // Added on top of the normal warming: a load of 10 over 0.5 s gives 2 degrees.
    if (faults_.hot) temperature_ += kHotHeating * load_ * dt;
    // A 60-second wave of 1.5 units either way, less the sag: a load of 65 takes off about 1.6.
    voltage_ = kSupplyVoltage + 1.5 * std::sin(2 * kPi * now / 60.0) - load_ / 40.0 + noise(0.3);
    updateLimits(now);
}

void ServoModel::travel(double target, double step) {
    if (jammed_) return;
    const double from = presentPosition_;
    // Landing exactly on the target when it is within one step prevents overshoot. With a step of
    // 20 and a target of 600, 512 becomes 532, while 590 becomes 600.
    presentPosition_ = std::abs(target - from) <= step ? target : from + std::copysign(step, target - from);
    if (faults_.stuckAt) {
        const double stuck = *faults_.stuckAt;
        // Passing the stuck position on the way stops the output there.
        if (std::min(from, presentPosition_) <= stuck && stuck <= std::max(from, presentPosition_)) {
            // From 500 to 520 with the stuck position at 510, the output ends at 510. Nothing
            // clears jammed_ again, neither a reboot nor a factory reset.
            presentPosition_ = stuck;
            jammed_ = true;
        }
    }
}

void ServoModel::updateLimits(double now) {
    // The entries here and in `periods` must follow the order of the Limit enum, because
    // statusError() picks the results by its names.
    const bool over[LimitCount] = {
        voltage_ < setting(item::MinVoltage) || voltage_ > setting(item::MaxVoltage),
        temperature_ > setting(item::MaxTemperature),
        load_ > setting(item::MaxLoad),
    };
    const int periods[LimitCount] = {setting(item::OverVoltagePeriod), setting(item::OverTemperaturePeriod),
                                     setting(item::OverLoadPeriod)};
    bool anyOver = false;
    for (int k = 0; k < LimitCount; ++k) {
        auto& since = overSince_[static_cast<std::size_t>(k)];
        // A single step within the limits restarts the count, so only an unbroken condition sets
        // the bit.
        if (!over[k]) {
            since = -1;
            overLimit_[static_cast<std::size_t>(k)] = false;
            continue;
        }
        if (since < 0) since = now;
        // A period of 100 ticks means 1 s from the step that first saw the condition; a period of
        // 0 sets the bit in that same step.
        overLimit_[static_cast<std::size_t>(k)] = now - since >= periods[k] * kTickSeconds;
        anyOver = anyOver || overLimit_[static_cast<std::size_t>(k)];
    }
    // shutDown_ stays set after the condition itself has passed. With torque already off there is
    // nothing to shut down and only the status bits change.
    if (anyOver && setting(item::TorquePolicy) == 1 && torqueOn_) {
        torqueOn_ = false;
        shutDown_ = true;
    }
}

int ServoModel::statusError() const {
    int bits = 0;
    if (overLimit_[Voltage]) bits |= status::VoltageOutOfRange;
    if (positionOutOfRange_) bits |= status::PositionOutOfRange;
    if (overLimit_[Temperature]) bits |= status::OverTemperature;
    if (overLimit_[Load]) bits |= status::OverLoad;
    return bits;
}

int ServoModel::statusDetail() const {
    int bits = 0;
    // The same half-unit tolerance as in advance(); the two must agree. A jammed servo short of
    // its goal keeps reporting that it is moving.
    const bool atGoal = std::abs(presentPosition_ - goalPosition_) <= 0.5;
    if (torqueOn_ && !atGoal) bits |= status::DetailMoving;
    if (torqueOn_ && atGoal) bits |= status::DetailInPosition;
    if (torqueOn_) bits |= status::DetailTorqueOn;
    if (shutDown_) bits |= status::DetailShutDown;
    return bits;
}

int ServoModel::read(int number, double now) {
    advance(now);
    if (isSetting(number)) return setting(number);
    switch (number) {
        case item::StatusError: return statusError();
        case item::StatusDetail: return statusDetail();
        // Measured values are rounded and held to 0..255, so a very hot servo reads 255 at most.
        case item::PresentVoltage: return std::clamp(static_cast<int>(std::lround(voltage_)), 0, 255);
        case item::PresentTemperature: return std::clamp(static_cast<int>(std::lround(temperature_)), 0, 255);
        case item::PresentLoad: return std::clamp(static_cast<int>(std::lround(load_)), 0, 255);
        default: return 0;
    }
}

bool ServoModel::write(int number, int value, double now) {
    // The time up to now runs under the old setting before the new value takes effect.
    advance(now);
    const auto [min, max] = settingRange(number);
    if (value < min || value > max) return false;
    settings_[static_cast<std::size_t>(number)] = value;
    return true;
}

bool ServoModel::setPosition(int position, double now) {
    advance(now);
    if (position < protocol::kMinPosition || position > protocol::kMaxPosition) {
        // The goal and torque stay as they were, so a move under way continues. The flag lasts
        // until a position in range arrives or the servo is rebooted.
        positionOutOfRange_ = true;
        return false;
    }
    positionOutOfRange_ = false;
    if (shutDown_) return true;  // a shut-down servo does not move until rebooted
    goalPosition_ = position;
    torqueOn_ = true;
    return true;
}

int ServoModel::position(double now) {
    advance(now);
    return static_cast<int>(std::lround(presentPosition_));
}

void ServoModel::releaseTorque(double now) {
    advance(now);
    torqueOn_ = false;
    // The old goal is dropped, so that the goal matches where the output was let go.
    goalPosition_ = static_cast<int>(std::lround(presentPosition_));
}

void ServoModel::reboot(double now) {
    advance(now);
    torqueOn_ = false;
    shutDown_ = false;
    positionOutOfRange_ = false;
    goalPosition_ = static_cast<int>(std::lround(presentPosition_));
    // A condition that is still present must last its whole check period again before it counts.
    // Settings, temperature and position carry over.
    overSince_.fill(-1);
    overLimit_.fill(false);
}

void ServoModel::factoryReset(double now) {
    // Restored before reboot() advances the time, so that step is judged by the factory limits;
    // reboot() then clears whatever it flagged.
    for (int i = item::FirstSetting; i <= item::LastSetting; ++i) settings_[static_cast<std::size_t>(i)] = factoryValue(i);
    reboot(now);
}

}  // namespace kestrel::sim
