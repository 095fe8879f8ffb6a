#pragma once
// What a plot's value axis labels: its tick values, from its range and tick count.
// The plots label their value axes with "%d", so a tick that is not a whole number
// shows as its neighbour does ("511 511 512 512 513").

#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QWidget>

#include <cmath>
#include <string>

namespace kestrel::test {

// "" when every tick of the plot's vertical axis is a whole number and no two are
// alike, or when the axis shows no labels; else the ticks, for the failure message.
inline std::string verticalTicksProblem(const QWidget& plot) {
    const auto* view = plot.findChild<QChartView*>();
    if (!view) return "no chart view";
    const auto axes = view->chart()->axes(Qt::Vertical);
    const auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
    if (!axis) return "no value axis";
    if (!axis->labelsVisible()) return "";
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    std::string ticks;
    bool whole = step >= 1;
    for (int i = 0; i < axis->tickCount(); ++i) {
        const double value = axis->min() + i * step;
        whole = whole && std::abs(value - std::round(value)) < 1e-9;
        ticks += std::to_string(value) + " ";
    }
    return whole ? "" : ticks;
}

}  // namespace kestrel::test
