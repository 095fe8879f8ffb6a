// Setting and position entry: the twelve numeric setting fields check their text when
// the user presses Return or leaves the field; the position field is checked after
// every keystroke (the knob follows) and sent to the servo when the edit ends.

#include <QEvent>
#include <QLineEdit>

#include "editor/position_field.h"
#include "editor/setting_validation.h"
#include "editor/view_controller.h"
#include "platform/qt/qt_widget_view.h"
#include "platform/text_format.h"
#include "ui_view_controller.h"

namespace kestrel::editor {

namespace {

// Runs `work` unless a check is already running: a check's modal alert takes the
// focus from the field, and the focus change must not start the check again.
template <typename Work>
void once(bool& running, Work work) {
    if (running) return;
    running = true;
    work();
    running = false;
}

std::string identifierOf(const QObject* object) {
    return object ? object->property("identifier").toString().toStdString() : std::string();
}

}  // namespace

void ViewController::connectSettingFields() {
    for (QLineEdit* field : {ui_->sID_value, ui_->MaxTemp_value, ui_->MinVolt_value, ui_->MaxVolt_value,
                             ui_->MaxLoad_value, ui_->Kp_value, ui_->Ki_value, ui_->Kd_value, ui_->OverTemp_value,
                             ui_->OverVolt_value, ui_->OverLoad_value, ui_->CalibrationAngle_value}) {
        // Return, and leaving the field, send its action once the user has edited it:
        // texts that the servo's replies put in do not need checking.
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            if (!field->isModified()) return;
            field->setModified(false);
            text(field);
        });
    }
}

void ViewController::text(QObject* sender) {
    auto* widget = qobject_cast<QWidget*>(sender);
    if (!widget) return;
    once(inEntryCheck_, [&] {
        auto view = platform::widgetView(widget);
        settingEntered(identifierOf(sender), *view);
    });
}

void ViewController::connectPositionField() {
    positionField_ = std::make_unique<PositionField>(
        *views_.emplace("angle", platform::widgetView(ui_->angle)).first->second, *functionCMD_,
        [this](std::int32_t position) {
            const KnobOffset knob = placeKnob(position);
            platform::logf("a={:f},b={:f}", knob.kx, knob.ky);
        },
        TextMouseFlag, [this] { putKnobAt(knobBeforeEdit_); });
    QLineEdit* angle = ui_->angle;
    // An edit of the position field begins with the user's first keystroke and ends
    // with Return or when the field loses focus; texts that the dial or a position
    // reply write are not edits. Leaving the field without having typed sends
    // nothing, so a click in and out of it never moves the servo.
    connect(angle, &QLineEdit::textEdited, this, [this] {
        once(inEntryCheck_, [this] {
            if (!positionEditing_) {
                positionEditing_ = true;
                knobBeforeEdit_ = knobOrigin_;
                // The knob follows the typing from here on, so the commit must reach
                // the servo: a press outside the dial before the edit no longer
                // counts. One during the edit still stops the commit, and the knob
                // then goes back (see PositionField).
                TextMouseFlag.clear();
                positionField_->controlTextDidBeginEditing("angle");
            }
            positionField_->controlTextDidChange("angle");
        });
    });
    connect(angle, &QLineEdit::editingFinished, this, [this] {
        if (!positionEditing_) return;
        once(inEntryCheck_, [this] {
            positionEditing_ = false;
            positionField_->controlTextDidEndEditing("angle");
        });
    });
}

}  // namespace kestrel::editor
