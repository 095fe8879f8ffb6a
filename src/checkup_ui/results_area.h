#pragma once
// The check-up's result: the verdict table and the two plots. With the height for
// both, the plots stand side by side under the table; on a short screen (a 1024 x 600
// laptop) they stand beside it, so that the table's rows and both plots show at once.

#include <QWidget>

class QBoxLayout;

namespace kestrel::checkup_ui {

class ResultsArea : public QWidget {
public:
    // `table` and the two plots become children of the area.
    ResultsArea(QWidget* table, QWidget* firstPlot, QWidget* secondPlot, QWidget* parent = nullptr);

    // Whether the plots stand under the table (else beside it).
    bool plotsUnderTable() const;
    // No more than the least it needs: the window's extra height comes to the area by
    // its stretch, after the plan and the thresholds have had theirs.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int height);

    QWidget* table_;
    QBoxLayout* layout_;
};

}  // namespace kestrel::checkup_ui
