#pragma once
// One of the live monitor's four plots: a value over the chosen time window, with
// its current value, minimum and maximum, and marks where a status error bit was
// set (hover a mark to read the decoded error list).

#include <QWidget>

#include <cstddef>
#include <utility>
#include <vector>

#include "monitor/bounded_ring.h"
#include "monitor/sample.h"


class QChartView;
class QScatterSeries;
class QValueAxis;

namespace kestrel::monitor {

class PlotLineItem;
class TextLine;

class LivePlot : public QWidget {
    Q_OBJECT
public:
    using Value = int (*)(const Sample&);
    LivePlot(const QString& title, Value value, QWidget* parent = nullptr);

    // Draws the samples of the last `windowSeconds` before `now`.
    void draw(const BoundedRing<Sample>& samples, double now, int windowSeconds);

    QString summary() const;  // "Position  now 512  min 300  max 700"
    int pointCount() const;
    int markCount() const;

private:
    std::size_t drawnPointsAtMost() const;
    void showMarkTip(const QPointF& point, bool entered);

    QString title_;
    Value value_;
    TextLine* caption_ = nullptr;
    QChartView* view_ = nullptr;
    PlotLineItem* line_ = nullptr;
    QScatterSeries* marks_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::vector<int> markErrors_;  // the error byte of each mark, in mark order
    std::pair<int, int> shownRange_{0, 0};  // the data range the Y axis was last set for
};

}  // namespace kestrel::monitor
