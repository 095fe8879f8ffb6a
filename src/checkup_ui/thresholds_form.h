#pragma once
// The limits a check-up is judged by, each in its own field. The program fills them
// with the servo's own defaults until the user changes one; from then on the user's
// figures stay, run after run, until "Servo's defaults" puts the defaults back.

#include <QGroupBox>

#include <array>
#include <optional>

#include "checkup/thresholds.h"

class QDoubleSpinBox;

namespace kestrel::checkup_ui {

class ThresholdsForm : public QGroupBox {
    Q_OBJECT
public:
    static constexpr std::size_t kFieldCount = 12;

    explicit ThresholdsForm(QWidget* parent = nullptr);

    checkup::Thresholds thresholds() const;
    // Shows `thresholds` as the program's own (not the user's) figures.
    void showDefaults(const checkup::Thresholds& thresholds);
    // Shows `thresholds` as if the user had set them (a report opened from a file).
    void showChosen(const checkup::Thresholds& thresholds);
    bool editedByUser() const { return edited_; }
    // The servo settings the defaults come from (none: the plain defaults).
    void setServoSettings(const std::optional<checkup::ItemValues>& settings);

signals:
    void changed();

private:
    void show(const checkup::Thresholds& thresholds);

    std::array<QDoubleSpinBox*, kFieldCount> fields_{};
    std::optional<checkup::ItemValues> settings_;
    bool edited_ = false;
    bool filling_ = false;  // the program is writing the fields
};

}  // namespace kestrel::checkup_ui
