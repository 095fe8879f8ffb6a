#pragma once
// The position dial's arithmetic, kept free of widgets. Window coordinates (y up).
// The number formats follow the dial's long-standing behaviour exactly: the pointer
// offsets, the radius, the angles, the knob offsets and the raw position are single
// precision; sines, cosines and the products with the radius and with 3.41 are taken
// in double precision and stored back in single precision; positions are truncated
// toward zero, never rounded.

#include <cstdint>
#include <optional>

namespace kestrel::editor {

constexpr double kDialCentreX = 817;
constexpr double kDialCentreY = 539;
constexpr double kDialBoxHalf = 100;  // presses and drags act strictly inside the 200-point square
constexpr double kKnobRadius = 66;
constexpr double kKnobSize = 22;
constexpr double kPositionsPerDegree = 3.41;
constexpr std::int32_t kLastPosition = 1023;

// True strictly inside the dial box: 717 < x < 917 and 439 < y < 639.
bool insideDialBox(double x, double y);

double DegreeToRadians(double degrees);

struct KnobOffset {
    float kx = 0;
    float ky = 0;
};

struct KnobReference {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The knob's frame origin for a knob offset of (0, 0), from the knob's initial frame
// origin: the origin x, and the origin y less 65, each truncated toward zero. The
// layout's knob at (806, 593) gives the dial centre less half the knob, (806, 528).
KnobReference knobReferenceFor(double originX, double originY);

// The knob's offset from the dial centre for dial angle theta (degrees).
KnobOffset knobOffsetForAngle(float theta);

enum class DialArc { Free, Stop240, Stop300 };

struct DialReading {
    float theta = 0;                // dial angle, degrees counter-clockwise from growing x
    const char* quadrant = nullptr;  // the quadrant's log text, none on an axis
    DialArc arc = DialArc::Free;
    KnobOffset knob;                // offset of the knob from the centre
    float rawPosition = 0;          // the unrounded position (free arc only)
    std::int32_t position = 0;      // the position the field shows
    int knobPointX = 0;             // the knob point, truncated: 817 + kx, 539 + ky
    int knobPointY = 0;
};

// What a press or drag at (x, y) means. No reading at the exact dial centre, which
// has no direction.
std::optional<DialReading> readDial(double x, double y);

// The dial angle that shows `position` (the inverse of the reading's position).
float dialAngleForPosition(std::int32_t position);

}  // namespace kestrel::editor
