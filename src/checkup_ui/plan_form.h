#pragma once
// The plan of a check-up as the user sets it: the range the sweep may use (anywhere
// in 0..1023, 200..824 unless the user changes it), the number of steps and the hold
// time, remembered from one start to the next. The other figures of the plan keep
// their defaults.

#include <QGroupBox>

#include "checkup/checkup_plan.h"

class QDoubleSpinBox;
class QSpinBox;

namespace kestrel::checkup_ui {

class PlanForm : public QGroupBox {
    Q_OBJECT
public:
    explicit PlanForm(QWidget* parent = nullptr);

    checkup::CheckupPlan plan() const;

private:
    // Keeps the plan as it stands for the next start.
    void remember() const;

    QSpinBox* low_ = nullptr;
    QSpinBox* high_ = nullptr;
    QSpinBox* steps_ = nullptr;
    QDoubleSpinBox* hold_ = nullptr;
};

}  // namespace kestrel::checkup_ui
