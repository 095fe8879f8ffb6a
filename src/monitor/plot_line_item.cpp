#include "monitor/plot_line_item.h"

#include <QChart>
#include <QPainter>
#include <QValueAxis>

namespace kestrel::monitor {

PlotLineItem::PlotLineItem(QChart* chart, const QValueAxis* axisX, const QValueAxis* axisY)
    : QGraphicsItem(chart), axisX_(axisX), axisY_(axisY), area_(chart->plotArea()) {
    // Above the grid and the axes, below the error marks (which a series draws).
    setZValue(3.5);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this](const QRectF& area) {
        area_ = area;
        remap();
    });
    // An axis range change moves every point of the line.
    for (const QValueAxis* axis : {axisX, axisY}) {
        QObject::connect(axis, &QValueAxis::rangeChanged, chart, [this] { remap(); });
    }
}

void PlotLineItem::setPen(const QPen& pen) {
    pen_ = pen;
    update();
}

void PlotLineItem::setPoints(QPolygonF points) {
    points_ = std::move(points);
    remap();
}

void PlotLineItem::remap() {
    // Axis value to chart coordinates: the plot area spans the axes' ranges.
    const double spanX = axisX_->max() - axisX_->min();
    const double spanY = axisY_->max() - axisY_->min();
    mapped_.clear();  // keeps its storage: no redraw allocates
    if (spanX > 0 && spanY > 0) {
        for (const QPointF& value : points_) {
            mapped_.append({area_.left() + (value.x() - axisX_->min()) / spanX * area_.width(),
                            area_.bottom() - (value.y() - axisY_->min()) / spanY * area_.height()});
        }
    }
    // Only the line's own box is painted again (with what lies under it), as a chart
    // series does: a box of the whole plot area would touch the axis labels along
    // its edges and have them laid out and painted on every frame.
    const QRectF bounds = mapped_.boundingRect().adjusted(-1, -1, 1, 1) & area_;
    if (bounds != bounds_) {
        prepareGeometryChange();
        bounds_ = bounds;
    }
    update();
}

QRectF PlotLineItem::boundingRect() const { return bounds_; }

void PlotLineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (mapped_.size() < 2) return;
    painter->save();
    painter->setClipRect(bounds_);  // a point off the axes' ranges is not drawn over them
    painter->setPen(pen_);
    painter->drawPolyline(mapped_);
    painter->restore();
}

}  // namespace kestrel::monitor
