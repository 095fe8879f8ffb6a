// Captions and fonts. The captions carry no fixed text: before every layout pass the
// editor sets its title and, for each of its 31 captions, the text and the font from
// the strings table. The font size is itself a text ("fontsize"), so each language
// sets the size of all captions together.
//
// Qt has no "will lay out" call for a widget without a layout, so the editor takes
// the events that start a layout pass of its view: the first Show, every Resize, and
// every LayoutRequest (posted when a child's size hint changes). Setting a text or
// font that a widget already has posts nothing, so the passes settle at once.

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>

#include <cmath>

#include "editor/view_controller.h"
#include "platform/qt/qt_mnemonic.h"
#include "platform/text_format.h"
#include "protocol/leading_integer.h"
#include "ui_view_controller.h"

namespace kestrel::editor {

using platform::localized;

namespace {

// A caption label of the form, whether a plain QLabel or one of its subclasses.
template <auto member>
QLabel* captionLabel(const Ui::ViewController& ui) {
    return ui.*member;
}

struct Caption {
    QLabel* (*label)(const Ui::ViewController&);
    const char* key;
};

// In the order they are set; several keys differ from the field names.
const Caption kCaptions[] = {
    {&captionLabel<&Ui::ViewController::setting_list>, "setting_list"},
    {&captionLabel<&Ui::ViewController::motor_parameter>, "motor_parameter"},
    {&captionLabel<&Ui::ViewController::value_setting>, "value_setting"},
    {&captionLabel<&Ui::ViewController::sid>, "sid"},
    {&captionLabel<&Ui::ViewController::ack_policy>, "ack_policy"},
    {&captionLabel<&Ui::ViewController::alarm_led_policy>, "alarm_led_policy"},
    {&captionLabel<&Ui::ViewController::torque_policy>, "torque_policy"},
    {&captionLabel<&Ui::ViewController::max_temperature>, "max_tempertaure"},
    {&captionLabel<&Ui::ViewController::min_volt>, "min_voltage"},
    {&captionLabel<&Ui::ViewController::max_volt>, "max_voltage"},
    {&captionLabel<&Ui::ViewController::max_load>, "max_load"},
    {&captionLabel<&Ui::ViewController::kp>, "kp"},
    {&captionLabel<&Ui::ViewController::ki>, "ki"},
    {&captionLabel<&Ui::ViewController::kd>, "kd"},
    {&captionLabel<&Ui::ViewController::over_temperature>, "over_temperature"},
    {&captionLabel<&Ui::ViewController::over_volt>, "over_voltage"},
    {&captionLabel<&Ui::ViewController::over_load>, "over_load"},
    {&captionLabel<&Ui::ViewController::calibretion_angle>, "calibration_angle"},
    {&captionLabel<&Ui::ViewController::status_error>, "status_error"},
    {&captionLabel<&Ui::ViewController::status_detail>, "status_detail"},
    {&captionLabel<&Ui::ViewController::present_volt>, "present_voltage"},
    {&captionLabel<&Ui::ViewController::present_temperature>, "present_temperature"},
    {&captionLabel<&Ui::ViewController::present_load>, "present_load"},
    {&captionLabel<&Ui::ViewController::motor_tarn>, "motor_tarn"},
    {&captionLabel<&Ui::ViewController::position>, "position"},
    {&captionLabel<&Ui::ViewController::relax>, "relax"},
    {&captionLabel<&Ui::ViewController::capture>, "capture"},
    {&captionLabel<&Ui::ViewController::motor_set>, "motor_set"},
    {&captionLabel<&Ui::ViewController::detail_about>, "detail_about"},
    {&captionLabel<&Ui::ViewController::read>, "read"},
    {&captionLabel<&Ui::ViewController::detail_set>, "detail_set"},
};

// A size beyond any sensible caption, so that a mistyped table cannot ask the font
// engine for a gigantic font.
constexpr float kLargestCaptionSize = 200;

// The system font at the size the strings table gives. A size of 0 (a missing or
// non-numeric text) or below means the system font's own size.
QFont captionFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const float size = protocol::leadingFloat(localized("fontsize"));
    if (std::isfinite(size) && size > 0) font.setPointSizeF(std::min(size, kLargestCaptionSize));
    return font;
}

}  // namespace

void ViewController::viewWillLayout() {
    const QString title = platform::withoutMnemonic(QString::fromStdString(localized("kestrel")));
    setWindowTitle(title);
    // The window shows the editor's title as its own.
    if (window() != this) window()->setWindowTitle(title);

    for (const auto& caption : kCaptions) {
        QLabel* label = caption.label(*ui_);
        label->setText(QString::fromStdString(localized(caption.key)));
        label->setFont(captionFont());
    }
}

bool ViewController::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            // A pass that itself causes a layout request does not run again inside.
            if (!inLayoutPass_) {
                inLayoutPass_ = true;
                viewWillLayout();
                inLayoutPass_ = false;
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

}  // namespace kestrel::editor
