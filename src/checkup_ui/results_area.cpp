#include "checkup_ui/results_area.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include <algorithm>

namespace kestrel::checkup_ui {
namespace {

// The plots' height below which they had better stand beside the table.
constexpr int kPlotHeightUnderTable = 170;

}  // namespace

ResultsArea::ResultsArea(QWidget* table, QWidget* firstPlot, QWidget* secondPlot, QWidget* parent)
    : QWidget(parent), table_(table) {
    auto* plots = new QWidget;
    auto* plotRow = new QHBoxLayout(plots);
    plotRow->setContentsMargins(0, 0, 0, 0);
    plotRow->addWidget(firstPlot);
    plotRow->addWidget(secondPlot);
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(table_, 1);
    layout_->addWidget(plots, 1);
}

QSize ResultsArea::sizeHint() const { return minimumSizeHint(); }

bool ResultsArea::plotsUnderTable() const { return layout_->direction() == QBoxLayout::TopToBottom; }

void ResultsArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().height());
}

void ResultsArea::arrange(int height) {
    // Under the table they need the table's rows and a plot of a readable height; the
    // switch back needs more than the arrangement beside it takes at least, so the
    // two never take turns.
    const int tableHeight = std::max(table_->minimumHeight(), table_->minimumSizeHint().height());
    const int under = tableHeight + layout_->spacing() + kPlotHeightUnderTable;
    const auto direction = height >= under ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (layout_->direction() == direction) return;
    layout_->setDirection(direction);
    // Beside the table, the plots take the larger share of the width.
    layout_->setStretch(0, direction == QBoxLayout::LeftToRight ? 2 : 1);
    layout_->setStretch(1, direction == QBoxLayout::LeftToRight ? 3 : 1);
}

}  // namespace kestrel::checkup_ui
