#pragma once
// The simulated servo behind the MCU. Its fifteen settings start at factory values;
// a write changes the setting at once and stores it, so it survives a reboot; a
// factory reset brings the factory values back. The present position moves towards
// the goal at a finite speed while torque is on; voltage, temperature and load
// drift; the status bits follow the over-limit conditions (each must last its
// check period before its bit is set) and, with the torque policy at 1, an
// over-limit shuts the servo down until it is rebooted.
//
// Time is passed in (seconds on any steady clock) so that tests can step it.

#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace kestrel::sim {

// Faults to check a servo test against; none of them by default.
struct ServoFaults {
    std::optional<int> stuckAt;  // the output stops for good once it reaches this position
    bool slow = false;           // it moves at a tenth of the speed
    std::optional<int> load;     // the load reads this, whatever the servo does
    bool hot = false;            // it heats up quickly while it works against a load

    bool operator==(const ServoFaults&) const = default;
};

class ServoModel {
public:
    // Travel speed in position units per second (0..1023 in about one second).
    static constexpr double kSpeed = 1000.0;

    // Degrees Celsius per second per unit of load that a hot servo gains on top of the
    // normal warming: holding (load about 10) it gains about 4 degrees a second.
    static constexpr double kHotHeating = 0.4;

    explicit ServoModel(double now = 0, std::uint32_t seed = 1, ServoFaults faults = {});

    // Register value of item 1..20 (settings as stored, status as measured now).
    int read(int item, double now);
    // Writes setting 1..15; false when the item is not writable or the value is out
    // of the setting's range.
    bool write(int item, int value, double now);

    // Moves towards `position` (torque on); false when it is outside 0..1023.
    bool setPosition(int position, double now);
    int position(double now);
    void releaseTorque(double now);
    void reboot(double now);
    void factoryReset(double now);

    bool torqueOn() const { return torqueOn_; }

    static int factoryValue(int item);
    // Inclusive range of a setting, as the servo accepts it.
    static std::pair<int, int> settingRange(int item);

private:
    enum Limit { Voltage, Temperature, Load, LimitCount };

    void advance(double now);
    // Moves the present position towards `target` by at most `step`, unless it is
    // jammed at the stuck position.
    void travel(double target, double step);
    void updateLimits(double now);
    int statusError() const;
    int statusDetail() const;
    double noise(double amplitude);
    int setting(int item) const { return settings_[static_cast<std::size_t>(item)]; }

    ServoFaults faults_;
    bool jammed_ = false;             // reached the stuck position
    std::array<int, 16> settings_{};  // index = item 1..15
    double time_;
    double presentPosition_ = 512;
    int goalPosition_ = 512;
    bool torqueOn_ = false;
    bool shutDown_ = false;
    bool positionOutOfRange_ = false;
    double voltage_ = 74;      // register units
    double temperature_ = 28;  // degrees Celsius
    double load_ = 0;          // register units
    std::array<double, LimitCount> overSince_{};  // when each condition began (< 0: not now)
    std::array<bool, LimitCount> overLimit_{};    // condition held for its check period
    std::mt19937 random_;
};

}  // namespace kestrel::sim
