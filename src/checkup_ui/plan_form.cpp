#include "checkup_ui/plan_form.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

#include "app/remembered_settings.h"
#include "platform/text_format.h"
#include "monitor/qt_text.h"

namespace kestrel::checkup_ui {
namespace {

using monitor::qt;

const checkup::CheckupPlan kDefaults;

QSpinBox* spin(const char* name, int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// The plan the user set last time, when it can still be run; else the defaults.
checkup::CheckupPlan startingPlan() {
    checkup::CheckupPlan plan;
    const auto remembered = app::RememberedSettings().checkupPlan();
    if (!remembered) return plan;
    plan.low = remembered->low;
    plan.high = remembered->high;
    plan.steps = remembered->steps;
    plan.holdSeconds = remembered->holdTenths / 10.0;
    return checkup::planProblem(plan) ? kDefaults : plan;
}

}  // namespace

PlanForm::PlanForm(QWidget* parent) : QGroupBox(parent) {
    using platform::localized;
    setTitle(qt(localized("checkup_plan")));
    // The whole travel may be chosen; the defaults keep clear of the end stops, so a
    // servo mounted in a robot is safe unless the user widens the range on purpose.
    // A user who narrowed it finds it narrowed at the next start.
    const checkup::CheckupPlan plan = startingPlan();
    low_ = spin("rangelow", 0, plan.high - 1, plan.low);
    high_ = spin("rangehigh", plan.low + 1, 1023, plan.high);
    steps_ = spin("steps", 2, 64, plan.steps);
    hold_ = new QDoubleSpinBox;
    hold_->setObjectName("hold");
    hold_->setRange(0, 600);
    hold_->setDecimals(1);
    hold_->setSuffix(qt(localized("checkup_hold_suffix")));
    hold_->setValue(plan.holdSeconds);
    // Low stays below high whichever is changed.
    connect(low_, &QSpinBox::valueChanged, this, [this](int low) { high_->setMinimum(low + 1); });
    connect(high_, &QSpinBox::valueChanged, this, [this](int high) { low_->setMaximum(high - 1); });
    for (QSpinBox* box : {low_, high_, steps_}) connect(box, &QSpinBox::valueChanged, this, &PlanForm::remember);
    connect(hold_, &QDoubleSpinBox::valueChanged, this, &PlanForm::remember);

    auto* form = new QFormLayout(this);
    form->addRow(qt(localized("checkup_range_low")), low_);
    form->addRow(qt(localized("checkup_range_high")), high_);
    form->addRow(qt(localized("checkup_steps")), steps_);
    form->addRow(qt(localized("checkup_hold")), hold_);
    auto* note = new QLabel(qt(localized("checkup_range_note")));
    note->setWordWrap(true);
    form->addRow(note);
}

checkup::CheckupPlan PlanForm::plan() const {
    checkup::CheckupPlan plan;
    plan.low = low_->value();
    plan.high = high_->value();
    plan.steps = steps_->value();
    plan.holdSeconds = hold_->value();
    return plan;
}

void PlanForm::remember() const {
    app::RememberedSettings().setCheckupPlan(
        {low_->value(), high_->value(), steps_->value(), static_cast<int>(std::lround(hold_->value() * 10))});
}

}  // namespace kestrel::checkup_ui
