#pragma once
// A small line-plot writer for the reports: one or more series over a shared time
// axis, with axis labels and a legend, as a standalone <svg> element. Every text is
// escaped, so a name from outside cannot break the page it is put in.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel::checkup {

struct PlotSeries {
    std::string name;
    std::string colour;  // a CSS colour such as "#1f77b4"
    std::vector<std::pair<double, double>> points;  // (x, y), x rising
    bool stepped = false;  // drawn as a staircase (a target held until the next one)
};

struct PlotFigure {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    int width = 720;
    int height = 260;
    std::vector<PlotSeries> series;
};

std::string svgPlot(const PlotFigure& figure);

// Text made safe for HTML and SVG content and attribute values: & < > " ' escaped,
// control characters other than tab and line breaks dropped, bytes that are not
// UTF-8 replaced.
std::string escapeMarkup(std::string_view text);

}  // namespace kestrel::checkup
