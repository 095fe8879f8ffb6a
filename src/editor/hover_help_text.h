#pragma once
// Hover help: the twenty rows of settings and live values, where the pointer shows a
// help text in the notice view. Coordinates are window coordinates with the origin at
// the bottom left of the 1024 x 768 content and y growing upwards.

#include <optional>
#include <string>

namespace kestrel::editor {

struct HoverRow {
    double lowerY;        // exclusive; the row spans lowerY < y < lowerY + 25
    const char* helpKey;  // strings-table key of the help text
    const char* statusList;  // "Error" or "Detail" for the status rows, else nullptr
};

// The first row, from the top down, whose span (374 < x < 619) holds the point.
const HoverRow* hoverRowAt(double x, double yUp);

// Whether a point lies inside the content (0 < x < 1024, 0 < y < 768).
bool insideContent(double x, double yUp);

// The help text for a row, with the current status list for the two status rows.
std::string hoverHelpFor(const HoverRow& row);

// The strings-table key of the help of parameter item 1 to 20 (the rows from the top
// down are the items in order); nullptr for any other number.
const char* hoverHelpKey(int item);

}  // namespace kestrel::editor
