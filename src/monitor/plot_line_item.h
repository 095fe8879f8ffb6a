#pragma once
// A plot's line, drawn inside a chart's plot area as one polyline of one-pixel
// segments. A chart's own line series works out a hover outline for its whole line
// (a stroke of every segment) each time its points change; at ten redraws a second
// over four plots that was the largest part of drawing them, and the line needs no
// hover. The line maps its points through the chart's two value axes, so it lies
// where a series on those axes would.

#include <QGraphicsItem>
#include <QPen>
#include <QPolygonF>

class QChart;
class QValueAxis;

namespace kestrel::monitor {

class PlotLineItem : public QGraphicsItem {
public:
    // Becomes a child of `chart`; `axisX` and `axisY` are the chart's axes.
    PlotLineItem(QChart* chart, const QValueAxis* axisX, const QValueAxis* axisY);

    void setPen(const QPen& pen);
    // The points in axis values; the line is repainted.
    void setPoints(QPolygonF points);
    const QPolygonF& points() const { return points_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void remap();  // maps the points anew and moves the item's box with them

    const QValueAxis* axisX_;
    const QValueAxis* axisY_;
    QPen pen_;
    QPolygonF points_;
    QRectF area_;  // the chart's plot area
    QPolygonF mapped_;  // the points in the chart's coordinates
    QRectF bounds_;
};

}  // namespace kestrel::monitor
