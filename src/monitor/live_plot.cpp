#include "monitor/live_plot.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QPen>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "monitor/plot_line_item.h"
#include "monitor/qt_text.h"
#include "monitor/text_line.h"
#include "platform/text_format.h"
#include "protocol/status_decoding.h"

namespace kestrel::monitor {

using platform::localized;
using platform::substituteObjects;

namespace {

// More points than a plot's width in pixels only cost time (each redraw maps and
// strokes every point): a window is thinned to one point per pixel of the plot area,
// and never more than this many, keeping each stretch's extreme so no peak is lost
// (the minimum and maximum shown are over every sample).
constexpr std::size_t kMaxDrawnPoints = 600;
constexpr std::size_t kMinDrawnPoints = 50;

}  // namespace

LivePlot::LivePlot(const QString& title, Value value, QWidget* parent)
    : QWidget(parent), title_(title), value_(value) {
    setObjectName(title);
    caption_ = new TextLine(title);
    caption_->setObjectName("caption");
    // A new text must not lay the window out again.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);  // beside the editor's dark style
    // Plain fills: the theme's gradients cost a full repaint of each plot per frame.
    chart->setBackgroundBrush(QColor(32, 35, 40));
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    marks_ = new QScatterSeries;
    marks_->setMarkerSize(9);
    chart->addSeries(marks_);
    axisX_ = new QValueAxis;
    axisX_->setLabelFormat("%d s");
    axisY_ = new QValueAxis;
    axisY_->setLabelFormat("%d");
    chart->addAxis(axisX_, Qt::AlignBottom);
    chart->addAxis(axisY_, Qt::AlignLeft);
    // Set after the theme, which would otherwise repaint them.
    marks_->setColor(QColor(240, 80, 70));
    marks_->setBorderColor(QColor(240, 80, 70));
    // A one-pixel cosmetic pen is drawn as plain lines; a wider one goes through the
    // stroker for every segment on every frame.
    QPen pen(QColor(88, 166, 255), 1);
    pen.setCosmetic(true);
    line_ = new PlotLineItem(chart, axisX_, axisY_);
    line_->setPen(pen);
    // The grid, axis and tick lines in hairline pens (width 0): the same one-pixel
    // lines, but a scene item with a wider pen finds its bounds by stroking its shape,
    // for every line on every frame.
    for (QValueAxis* axis : {axisX_, axisY_}) {
        QPen grid = axis->gridLinePen(), minor = axis->minorGridLinePen(), line = axis->linePen();
        for (QPen* pen : {&grid, &minor, &line}) pen->setWidth(0);
        axis->setGridLinePen(grid);
        axis->setMinorGridLinePen(minor);
        axis->setLinePen(line);
    }
    marks_->attachAxis(axisX_);
    marks_->attachAxis(axisY_);
    view_ = new QChartView(chart);
    view_->setRenderHint(QPainter::Antialiasing, false);
    view_->setBackgroundBrush(QColor(32, 35, 40));
    view_->setMinimumHeight(150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(view_);
    connect(marks_, &QScatterSeries::hovered, this, &LivePlot::showMarkTip);
}

void LivePlot::draw(const BoundedRing<Sample>& samples, double now, int windowSeconds) {
    const double from = now - windowSeconds;
    std::size_t first = samples.size();
    // The ring is in time order: find the window's first sample from the end.
    while (first > 0 && samples[first - 1].seconds >= from) --first;
    const std::size_t count = samples.size() - first;
    const std::size_t most = drawnPointsAtMost();
    const std::size_t stride = std::max<std::size_t>(1, (count + most - 1) / most);

    QPolygonF points;
    QList<QPointF> marks;
    markErrors_.clear();
    points.reserve(static_cast<qsizetype>(count / stride + 1));
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (std::size_t i = first; i < samples.size(); i += stride) {
        // Of each stretch, the sample furthest from the previous point is drawn.
        std::size_t pick = i;
        const std::size_t end = std::min(samples.size(), i + stride);
        for (std::size_t j = i; j < end; ++j) {
            const int v = value_(samples[j]);
            low = std::min(low, v);
            high = std::max(high, v);
            if (!points.isEmpty() && std::abs(v - points.back().y()) > std::abs(value_(samples[pick]) - points.back().y())) pick = j;
            if (samples[j].error != 0 && (markErrors_.empty() || marks.back().x() != samples[j].seconds - now)) {
                marks.append(QPointF(samples[j].seconds - now, v));
                markErrors_.push_back(samples[j].error);
            }
        }
        points.append(QPointF(samples[pick].seconds - now, value_(samples[pick])));
    }
    marks_->replace(marks);
    axisX_->setRange(-windowSeconds, 0);
    if (count == 0) {
        line_->setPoints({});
        // No samples, no numbers: the axis's labels come back with the first sample.
        axisY_->setLabelsVisible(false);
        shownRange_ = {0, 0};
        caption_->setText(qt(substituteObjects(localized("monitor_plot_no_samples"), {title_.toStdString()})));
        return;
    }
    // The axis is laid out again only when the range really changes: its labels are
    // the dearest part of a frame.
    // A span of at least 4 keeps the nice ticks whole numbers, which "%d" labels
    // exactly: a flat line at 512 reads 510..514, not 511 511 512 512 513.
    const int margin = std::max(2, (high - low) / 10);
    if (shownRange_ != std::pair(low - margin, high + margin)) {
        shownRange_ = {low - margin, high + margin};
        axisY_->setRange(low - margin, high + margin);
        axisY_->applyNiceNumbers();
        axisY_->setLabelsVisible(true);
    }
    line_->setPoints(std::move(points));  // after the axes, so it is mapped once
    caption_->setText(qt(substituteObjects(localized("monitor_plot_summary"),
                                           {title_.toStdString(), std::to_string(value_(samples.back())),
                                            std::to_string(low), std::to_string(high)})));
}

std::size_t LivePlot::drawnPointsAtMost() const {
    const auto width = static_cast<std::size_t>(std::max(0.0, view_->chart()->plotArea().width()));
    // A plot not laid out yet has no width to go by.
    return width == 0 ? kMaxDrawnPoints : std::clamp(width, kMinDrawnPoints, kMaxDrawnPoints);
}

QString LivePlot::summary() const { return caption_->text(); }
int LivePlot::pointCount() const { return static_cast<int>(line_->points().size()); }
int LivePlot::markCount() const { return static_cast<int>(marks_->count()); }

void LivePlot::showMarkTip(const QPointF& point, bool entered) {
    if (!entered) return QToolTip::hideText();
    const auto points = marks_->points();
    for (qsizetype i = 0; i < points.size() && static_cast<std::size_t>(i) < markErrors_.size(); ++i) {
        if (std::abs(points[i].x() - point.x()) < 1e-6) {
            const int error = markErrors_[static_cast<std::size_t>(i)];
            const auto list = protocol::statusErrorList(error);
            QString text = qt(substituteObjects(localized("monitor_status_error_mark"),
                                                {QString("%1").arg(error, 2, 16, QChar('0')).toStdString()}));
            text += qt(list.list.empty() ? localized("monitor_reserved_bit_only") : list.list).trimmed().prepend("\n");
            QToolTip::showText(QCursor::pos(), text.trimmed(), view_);
            return;
        }
    }
}

}  // namespace kestrel::monitor
