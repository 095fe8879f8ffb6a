/*
 * Turns series of points into an inline SVG drawing and makes plain text fit to stand inside
 * markup. svgPlot collects the finite points into one range for each axis, widens the ranges where
 * needed and gives them to a Frame, which maps values to pixels and writes the axes, lines and
 * legend. The ranges have to be settled before the Frame is built, because its mapping divides by
 * their width. Title, labels, names and colours pass through escapeMarkup, which steps through the
 * text by UTF-8 sequence. No state outlives a call.
 */
#include "checkup/svg_plot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kestrel::checkup {

namespace {

// The margins are in pixels and leave room for the texts around the plot. A figure of 720 by 260
// keeps an inner area of 720 - 56 - 16 = 648 by 260 - 28 - 40 = 192.
constexpr int kMarginLeft = 56;
constexpr int kMarginRight = 16;
// Has to hold the legend, which is drawn up to 12 pixels above the frame.
constexpr int kMarginTop = 28;
// Has to hold the tick labels 14 pixels below the frame and the axis label at 32.
constexpr int kMarginBottom = 40;
// A number to aim for: ticks() rounds the step up to a neat value, so the actual count may differ.
constexpr int kTickCount = 5;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at `pos`, or 0 when it is malformed.
std::size_t sequenceLength(std::string_view text, std::size_t pos) {
    // `pos` must lie inside the text. The cast keeps bytes from 0x80 up from turning negative
    // where char is signed.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) return 1;
    // The leading bits give the length, and the remaining bits begin the code point. For the bytes
    // C3 A9 the length is 2 and cp starts at 3; the next byte adds 0x29, which makes 0xE9.
    if ((lead & 0xE0) == 0xC0) length = 2, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) length = 3, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) length = 4, cp = lead & 0x07;
    else return 0;
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Indexed by length, this is the smallest code point that needs so many bytes. C0 AF would
    // decode to 0x2F, which is below 0x80 and fits one byte, so it is refused, as are surrogates
    // and values beyond 0x10FFFF.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Starts inverted, with low above high, which marks it as empty; the first value taken sets both
// ends.
struct Bounds {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    void take(double v) {
        if (!std::isfinite(v)) return;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // A range that can be divided by: empty and flat ranges are widened.
    void settle() {
        // An empty range becomes 0 to 1, and a flat one such as 5 to 5 becomes 4.5 to 5.5. Without
        // this the pixel mapping would divide by zero and ticks() would take the logarithm of
        // zero.
        if (low > high) low = 0, high = 1;
        if (high - low < 1e-9) low -= 0.5, high += 0.5;
    }
};

// Round tick positions ("nice numbers") covering the range.
std::vector<double> ticks(const Bounds& b) {
    // Needs a settled range. For 0 to 23 the raw step is 4.6 and the magnitude 1, so the loop
    // tries 1 and 2, stops at 5 and gives ticks at 0, 5, 10, 15 and 20.
    const double raw = (b.high - b.low) / kTickCount;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw) break;
    }
    std::vector<double> out;
    // Starts at the first multiple of the step inside the range. The small allowance keeps a last
    // tick that repeated addition has pushed just past the upper end.
    for (double v = std::ceil(b.low / step) * step; v <= b.high + step * 1e-6; v += step) out.push_back(v);
    return out;
}

// Ties the two value ranges to the pixel rectangle inside the margins, so that grid, lines and
// labels use the same mapping.
class Frame {
public:
    // A figure smaller than its margins would give a negative size: a width of 60 leaves 60 - 72 =
    // -12, which is raised to 1.
    Frame(const PlotFigure& figure, Bounds x, Bounds y)
        : x_(x), y_(y), left_(kMarginLeft), top_(kMarginTop), width_(std::max(1, figure.width - kMarginLeft - kMarginRight)),
          height_(std::max(1, figure.height - kMarginTop - kMarginBottom)) {}

    double px(double v) const { return left_ + (v - x_.low) / (x_.high - x_.low) * width_; }
    // SVG counts y downwards, so the value is subtracted from the bottom edge. In a figure 260
    // high the lowest value lands at 220 and the highest at 28.
    double py(double v) const { return top_ + height_ - (v - y_.low) / (y_.high - y_.low) * height_; }

    std::string axes(const PlotFigure& figure) const {
        std::string out = fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="none" stroke="#888"/>)", left_,
                                      top_, width_, height_);
        for (double v : ticks(x_)) {
            out += fmt::format(R"(<line x1="{0:.1f}" y1="{1}" x2="{0:.1f}" y2="{2}" stroke="#ddd"/>)", px(v), top_,
                               top_ + height_);
            out += fmt::format(R"(<text x="{:.1f}" y="{}" text-anchor="middle">{}</text>)", px(v), top_ + height_ + 14,
                               fmt::format("{:g}", v));
        }
        for (double v : ticks(y_)) {
            out += fmt::format(R"(<line x1="{0}" y1="{1:.1f}" x2="{2}" y2="{1:.1f}" stroke="#ddd"/>)", left_, py(v),
                               left_ + width_);
            // A text's y is its baseline, so 4 pixels are added to bring the number level with its
            // grid line.
            out += fmt::format(R"(<text x="{}" y="{:.1f}" text-anchor="end">{}</text>)", left_ - 4, py(v) + 4,
                               fmt::format("{:g}", v));
        }
        out += fmt::format(R"(<text x="{}" y="{}" text-anchor="middle">{}</text>)", left_ + width_ / 2,
                           top_ + height_ + 32, escapeMarkup(figure.xLabel));
        // The raw string has a delimiter of its own because the rotate(...) inside is followed by
        // a quote, which would end a plain raw string early.
        out += fmt::format(R"svg(<text x="12" y="{}" text-anchor="middle" transform="rotate(-90 12 {})">{}</text>)svg",
                           top_ + height_ / 2, top_ + height_ / 2, escapeMarkup(figure.yLabel));
        return out;
    }

    // Points that are not finite are skipped and the line joins those around them. For a stepped
    // series the points (0, 10) and (2, 20) are drawn as (0, 10), (2, 10), (2, 20).
    std::string line(const PlotSeries& series) const {
        std::string points;
        // Empty until a point has been drawn, so a staircase does not try to continue from a value
        // before its first point.
        std::optional<double> lastY;
        for (const auto& [x, y] : series.points) {
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            // A staircase holds the previous value until the next point's time.
            if (series.stepped && lastY) points += fmt::format("{:.1f},{:.1f} ", px(x), py(*lastY));
            points += fmt::format("{:.1f},{:.1f} ", px(x), py(y));
            lastY = y;
        }
        return fmt::format(R"(<polyline fill="none" stroke-width="1.5" stroke="{}" points="{}"/>)",
                           escapeMarkup(series.colour), points);
    }

    std::string legend(const std::vector<PlotSeries>& series) const {
        std::string out;
        double x = left_;
        for (const auto& s : series) {
            out += fmt::format(R"(<rect x="{:.0f}" y="{}" width="12" height="4" fill="{}"/>)", x, top_ - 12,
                               escapeMarkup(s.colour));
            out += fmt::format(R"(<text x="{:.0f}" y="{}">{}</text>)", x + 16, top_ - 8, escapeMarkup(s.name));
            // Moves on by the swatch and gaps plus about 7 pixels per byte of the name, as the
            // real text width is not known: "target" takes 32 + 42 = 74. Names with multi-byte
            // characters get more room than they need.
            x += 32 + 7.0 * static_cast<double>(s.name.size());
        }
        return out;
    }

private:
    Bounds x_, y_;
    int left_, top_, width_, height_;
};

}  // namespace

// The result fits both element text and quoted attributes, as both kinds of quote are replaced.
// Apply it once: a second pass would turn "&lt;" into "&amp;lt;".
std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = sequenceLength(text, pos);
        // Steps over a single byte and not a supposed sequence, so good text after a bad byte
        // survives: C3 followed by "A" gives the replacement character and then "A".
        if (length == 0) {
            out += kReplacement;
            ++pos;
            continue;
        }
        // Copied whole, since the bytes of a longer sequence are 0x80 or above and cannot be
        // mistaken for a markup character.
        if (length > 1) {
            out.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        const char c = text[pos++];
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\t':
            case '\n':
            case '\r': out += c; break;
            default:
                // Other control characters are dropped without a replacement, as XML does not
                // permit most of them.
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
        }
    }
    return out;
}

std::string svgPlot(const PlotFigure& figure) {
    Bounds x, y;
    for (const auto& series : figure.series) {
        for (const auto& [px, py] : series.points) {
            // Uses the same test as Frame::line, so a point that will not be drawn does not
            // stretch the axes either.
            if (std::isfinite(px) && std::isfinite(py)) x.take(px), y.take(py);
        }
    }
    x.settle();
    y.settle();
    // Time starts at 0; the values get a little room above and below, so that a line
    // at the edge of the range does not hide in the frame.
    x.low = std::min(x.low, 0.0);
    // Taken after settle(), so the height is above zero: a range of 0 to 100 becomes -5 to 105.
    const double room = (y.high - y.low) * 0.05;
    y.low -= room;
    y.high += room;
    // The Frame copies the ranges, so they must have their final values by now.
    const Frame frame(figure, x, y);
    std::string out = fmt::format(
        R"(<svg width="{0}" height="{1}" viewBox="0 0 {0} {1}" font-family="sans-serif" font-size="11">)",
        figure.width, figure.height);
    out += fmt::format(R"(<title>{}</title>)", escapeMarkup(figure.title));
    // SVG paints in order of appearance, so the grid comes first and the lines lie on top of it.
    out += frame.axes(figure);
    for (const auto& series : figure.series) out += frame.line(series);
    out += frame.legend(figure.series);
    out += "</svg>";
    return out;
}

}  // namespace kestrel::checkup
