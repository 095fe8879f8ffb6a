#pragma once
// The check-up window's two plots over the run: the target against the position the
// servo reported, and the load it read. Drawn again from the record as it grows.

#include <QWidget>

#include "checkup/checkup_record.h"

class QChart;
class QLineSeries;
class QValueAxis;

namespace kestrel::checkup_ui {

class CheckupPlot : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Position, Load };
    CheckupPlot(Kind kind, const QString& title, const QStringList& seriesNames, QWidget* parent = nullptr);

    void draw(const checkup::CheckupRecord& record);
    // Points drawn per series, for the tests.
    int pointCount(int series) const;

private:
    QLineSeries* addSeries(const QString& name, const QColor& colour);
    // The axes before a run has a sample, and after one that has none.
    void showEmpty();

    Kind kind_;
    QChart* chart_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::vector<QLineSeries*> series_;
};

}  // namespace kestrel::checkup_ui
