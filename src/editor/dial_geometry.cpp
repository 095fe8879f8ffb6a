/*
 * Turns a pointer position on a round dial into a position from 0 to 1023 and a place for the
 * knob, and turns a position back into an angle. readDial takes the offset from the centre, finds
 * its angle, picks an arc and passes the resulting angle to knobOffsetForAngle. It does not call
 * insideDialBox, so a point outside the box gets a reading too.
 */
#include "editor/dial_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel::editor {

namespace {

constexpr float kStop1023Angle = 240;
constexpr float kStop0Angle = 300;
constexpr float kDeadArcSplit = 270;

const char* quadrantOf(float dx, float dy) {
    if (dx > 0 && dy > 0) return "第一象限";
    if (dx < 0 && dy > 0) return "第二象限";
    if (dx < 0 && dy < 0) return "第三象限";
    if (dx > 0 && dy < 0) return "第四象限";
    return nullptr;
}

// The angle from growing x, 0..180 degrees, by the law of cosines.
float angleFromXAxis(float dx, float dy) {
    const float r = std::sqrt(dx * dx + dy * dy);
    float c = 0;
    // This reduces to dx / r: for (3, 4) it is 18 / 30 = 0.6, about 53.13 degrees. With dx at 0
    // the division is skipped and c stays 0, which gives 90.
    if (dx != 0) c = (r * r + dx * dx - dy * dy) / (2 * r * dx);
    // Rounding in single precision can push the cosine a hair past +-1, where the
    // arc cosine has no value; such a point lies on the x axis.
    c = std::clamp(c, -1.0f, 1.0f);
    return static_cast<float>(static_cast<double>(std::acos(c) * 180.0f) / std::numbers::pi);
}

int truncated(float value) { return static_cast<int>(value); }

}  // namespace

bool insideDialBox(double x, double y) {
    return x > kDialCentreX - kDialBoxHalf && x < kDialCentreX + kDialBoxHalf &&
           y > kDialCentreY - kDialBoxHalf && y < kDialCentreY + kDialBoxHalf;
}

KnobReference knobReferenceFor(double originX, double originY) {
    constexpr double kReferenceDrop = 65;
    return {static_cast<std::int32_t>(std::trunc(originX)), static_cast<std::int32_t>(std::trunc(originY - kReferenceDrop))};
}

double DegreeToRadians(double degrees) { return std::numbers::pi * degrees / 180; }

KnobOffset knobOffsetForAngle(float theta) {
    const double radians = DegreeToRadians(theta);
    return {static_cast<float>(kKnobRadius * std::cos(radians)), static_cast<float>(kKnobRadius * std::sin(radians))};
}

std::optional<DialReading> readDial(double x, double y) {
    const auto dx = static_cast<float>(x - kDialCentreX);
    const auto dy = static_cast<float>(y - kDialCentreY);
    if (dx == 0 && dy == 0) return std::nullopt;

    DialReading reading;
    const float theta0 = angleFromXAxis(dx, dy);
    // The arc cosine is the same above and below the x axis, so points below it are mirrored:
    // straight down, 90 becomes 270.
    reading.theta = dy >= 0 ? theta0 : 360 - theta0;
    reading.quadrant = quadrantOf(dx, dy);

    float knobAngle = reading.theta;
    if (reading.theta < kStop1023Angle || reading.theta > kStop0Angle) {
        reading.arc = DialArc::Free;
        // Degrees count counter-clockwise from the stop at 300, with no jump at 0: 330 gives 30
        // and position 102, 90 gives 150 and position 511.
        const float degrees = reading.theta > kStop0Angle ? reading.theta - kStop0Angle : reading.theta + 60;
        reading.rawPosition = static_cast<float>(degrees * kPositionsPerDegree);
        reading.position = truncated(reading.rawPosition);
    } else if (reading.theta < kDeadArcSplit) {
        // From 240 up to, but not including, 270 the knob is held at the 1023 stop; 270 to 300
        // holds it at the 0 stop.
        reading.arc = DialArc::Stop240;
        knobAngle = kStop1023Angle;
        reading.position = kLastPosition;
    } else {
        reading.arc = DialArc::Stop300;
        knobAngle = kStop0Angle;
        reading.position = 0;
    }
    reading.knob = knobOffsetForAngle(knobAngle);
    reading.knobPointX = truncated(static_cast<float>(kDialCentreX) + reading.knob.kx);
    reading.knobPointY = truncated(static_cast<float>(kDialCentreY) + reading.knob.ky);
    return reading;
}

float dialAngleForPosition(std::int32_t position) {
    const auto a = static_cast<float>(position / kPositionsPerDegree);
    // Position 203 gives about 59.53 and so -0.47, which is the same direction as 359.53 for the
    // sine and cosine.
    return a <= 59 ? a + 300 : a - 60;
}

}  // namespace kestrel::editor
