/*
 * Turns a check-up record into a line chart, showing either the target against the reported
 * position or the load alone, as the kind given to the constructor decides. The constructor
 * creates the axes first and then hangs the series on them. draw() works out the points afresh
 * from the whole record on each call, so it can follow a growing record without keeping anything
 * in between. The axes fit themselves to the points, or fall back to a fixed range without labels
 * when there are none.
 */
#include "checkup_ui/checkup_plot.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrel::checkup_ui {
namespace {

const QColor kBackground(32, 35, 40);

// The first value sets both ends, so low and high mean nothing while empty is true. Taking 500 and
// then 480 leaves 480 to 500.
struct Range {
    double low = 0, high = 0;
    bool empty = true;
    void take(double value) {
        low = empty ? value : std::min(low, value);
        high = empty ? value : std::max(high, value);
        empty = false;
    }
};

}  // namespace

CheckupPlot::CheckupPlot(Kind kind, const QString& title, const QStringList& seriesNames, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    chart_ = new QChart;
    chart_->setTheme(QChart::ChartThemeDark);  // beside the editor's dark style
    chart_->setBackgroundBrush(kBackground);
    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setTitle(title);
    axisX_ = new QValueAxis;
    axisX_->setLabelFormat("%.1f s");
    axisY_ = new QValueAxis;
    axisY_->setLabelFormat("%d");
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    // Sets both axes, so it can only come after they exist.
    showEmpty();
    const QColor colours[] = {QColor(230, 160, 60), QColor(88, 166, 255)};
    // The order of the names matters: draw() writes the target to series 0 and the reported
    // position to series 1.
    for (int i = 0; i < seriesNames.size() && i < 2; ++i) addSeries(seriesNames[i], colours[i]);
    chart_->legend()->setVisible(seriesNames.size() > 1);
    chart_->legend()->setAlignment(Qt::AlignTop);

    auto* view = new QChartView(chart_);
    view->setRenderHint(QPainter::Antialiasing, true);
    view->setBackgroundBrush(kBackground);
    view->setMinimumHeight(120);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

QLineSeries* CheckupPlot::addSeries(const QString& name, const QColor& colour) {
    auto* series = new QLineSeries;
    series->setName(name);
    // The chart must hold the series before axes can be attached to it.
    chart_->addSeries(series);
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
    QPen pen(colour, 2);
    series->setPen(pen);
    series_.push_back(series);
    return series;
}

void CheckupPlot::draw(const checkup::CheckupRecord& record) {
    std::vector<QList<QPointF>> points(series_.size());
    Range x, y;
    auto add = [&](std::size_t series, double t, double value) {
        if (series >= points.size()) return;
        points[series].append(QPointF(t, value));
        x.take(t);
        y.take(value);
    };
    std::optional<int> lastTarget;
    for (const auto& sample : record.samples) {
        if (kind_ == Kind::Position) {
            // The target is a staircase: each one held until the next is sent.
            if (sample.target && sample.target != lastTarget) {
                // Closes the old step before the new one opens: 300 from 0 s and 400 from 0.5 s
                // give (0, 300), (0.5, 300), (0.5, 400), so the edge is upright and not a slope.
                if (lastTarget) add(0, sample.time, *lastTarget);
                add(0, sample.time, *sample.target);
                lastTarget = sample.target;
            }
            if (sample.position) add(1, sample.time, *sample.position);
        } else if (sample.live) {
            add(0, sample.time, sample.live->load);
        }
    }
    // Carries the last target on to the latest time drawn, as no further change would end its
    // step.
    if (lastTarget && !x.empty) add(0, x.high, *lastTarget);
    for (std::size_t i = 0; i < series_.size(); ++i) series_[i]->replace(points[i]);
    if (x.empty) {
        showEmpty();
        return;
    }
    axisX_->setRange(0, std::max(x.high, 1.0));
    // A tenth of nothing is still nothing, so a flat line gets at least 10 on each side: 500 alone
    // gives 490 to 510, while 300 to 700 gets 32 and runs from 268 to 732 before rounding.
    const double margin = std::max(10.0, (y.high - y.low) * 0.08);
    axisY_->setRange(std::max(0.0, y.low - margin), y.high + margin);
    axisY_->applyNiceNumbers();  // round tick values, not 283, 344, 406
    // showEmpty() has hidden the labels, at the latest in the constructor.
    axisY_->setLabelsVisible(true);
}

void CheckupPlot::showEmpty() {
    axisX_->setRange(0, 1);
    axisY_->setRange(0, kind_ == Kind::Position ? 1023 : 100);
    // No samples, no numbers: "%d" labels of the empty range would say nothing true.
    axisY_->setLabelsVisible(false);
}

int CheckupPlot::pointCount(int series) const {
    if (series < 0 || series >= static_cast<int>(series_.size())) return 0;
    return static_cast<int>(series_[static_cast<std::size_t>(series)]->count());
}

}  // namespace kestrel::checkup_ui
