/*
 * Turns a set of check-up limits into a grid of number fields and back. One table pairs each field
 * with a member of the limits, and building, filling and reading the form all walk it by the same
 * index. One flag mutes the change signal while the program fills the fields; the other marks the
 * figures as chosen, which keeps new servo settings from replacing them.
 */
#include "checkup_ui/thresholds_form.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/text_format.h"
#include "monitor/qt_text.h"

namespace kestrel::checkup_ui {
namespace {

using platform::localized;

using monitor::qt;

// The member pointer lets one loop read or write whichever limit a row stands for.
struct Field {
    double checkup::Thresholds::*member;
    std::string label;
    int decimals;
    double maximum;
};

// In the order of the form: each check's warn and fail limit side by side. Made on
// each call, so that the labels follow the strings table in use.
std::array<Field, ThresholdsForm::kFieldCount> fieldTable() {
    using T = checkup::Thresholds;
    // A row's position is also its index in fields_, the number in its object name and its place
    // in the grid, so moving a row changes all three. With fewer rows than kFieldCount, the rest
    // would hold null member pointers.
    return {{
        {&T::settleWarn, localized("checkup_threshold_settle_warn"), 2, 60},
        {&T::settleFail, localized("checkup_threshold_settle_fail"), 2, 60},
        {&T::trackingWarn, localized("checkup_threshold_tracking_warn"), 0, 1023},
        {&T::trackingFail, localized("checkup_threshold_tracking_fail"), 0, 1023},
        {&T::loadWarn, localized("checkup_threshold_load_warn"), 0, 10000},
        {&T::loadFail, localized("checkup_threshold_load_fail"), 0, 10000},
        {&T::temperatureRiseWarn, localized("checkup_threshold_rise_warn"), 1, 200},
        {&T::temperatureRiseFail, localized("checkup_threshold_rise_fail"), 1, 200},
        {&T::temperatureMax, localized("checkup_threshold_temperature_max"), 0, 255},
        {&T::voltageMargin, localized("checkup_threshold_voltage_margin"), 0, 255},
        {&T::voltageMin, localized("checkup_threshold_voltage_min"), 0, 255},
        {&T::voltageMax, localized("checkup_threshold_voltage_max"), 0, 255},
    }};
}

}  // namespace

ThresholdsForm::ThresholdsForm(QWidget* parent) : QGroupBox(parent) {
    setTitle(qt(localized("checkup_thresholds")));
    auto* grid = new QGridLayout(this);
    const auto table = fieldTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto* box = new QDoubleSpinBox;
        box->setObjectName(QString("threshold%1").arg(i));
        box->setDecimals(table[i].decimals);
        box->setRange(0, table[i].maximum);
        fields_[i] = box;
        // Two fields share a row, each with a caption and a box: index 5 goes to row 2, caption in
        // column 2, box in column 3.
        const int row = static_cast<int>(i / 2);
        const int column = static_cast<int>(i % 2) * 2;
        auto* caption = new QLabel(qt(table[i].label));
        caption->setBuddy(box);
        grid->addWidget(caption, row, column);
        grid->addWidget(box, row, column + 1);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            // setValue emits valueChanged as well, so without this test a fill by the program
            // would count as an edit.
            if (filling_) return;
            edited_ = true;
            emit changed();
        });
    }
    auto* defaults = new QPushButton(qt(localized("checkup_thresholds_servo")));
    defaults->setObjectName("servodefaults");
    // Twelve fields fill rows 0 to 5, so the button stands in row 6.
    grid->addWidget(defaults, static_cast<int>(table.size() / 2), 3);
    connect(defaults, &QPushButton::clicked, this, [this] {
        showDefaults(checkup::defaultThresholds(settings_));
        // The fields stay silent while they are filled, so the button reports the change itself,
        // once.
        emit changed();
    });
    showDefaults(checkup::defaultThresholds(std::nullopt));
}

checkup::Thresholds ThresholdsForm::thresholds() const {
    checkup::Thresholds thresholds;
    const auto table = fieldTable();
    for (std::size_t i = 0; i < table.size(); ++i) thresholds.*(table[i].member) = fields_[i]->value();
    return thresholds;
}

void ThresholdsForm::show(const checkup::Thresholds& thresholds) {
    filling_ = true;
    const auto table = fieldTable();
    // The box rounds to its decimals and clamps to its range, so thresholds() can differ from what
    // was passed in: a tracking limit of 12.4 comes back as 12.
    for (std::size_t i = 0; i < table.size(); ++i) fields_[i]->setValue(thresholds.*(table[i].member));
    filling_ = false;
}

void ThresholdsForm::showDefaults(const checkup::Thresholds& thresholds) {
    show(thresholds);
    edited_ = false;
}

void ThresholdsForm::showChosen(const checkup::Thresholds& thresholds) {
    show(thresholds);
    edited_ = true;
}

void ThresholdsForm::setServoSettings(const std::optional<checkup::ItemValues>& settings) {
    // Kept even when the fields are left alone, so that the button can still bring up this servo's
    // defaults.
    settings_ = settings;
    if (!edited_) showDefaults(checkup::defaultThresholds(settings_));
}

}  // namespace kestrel::checkup_ui
