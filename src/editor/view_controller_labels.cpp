// The command labels: relax, capture, set position, read and write all. A click on a
// label runs its command; the label flashes black until the colour reset.

#include <QLabel>
#include <QMouseEvent>

#include "editor/label_commands.h"
#include "editor/view_controller.h"
#include "platform/qt/qt_widget_view.h"
#include "ui_view_controller.h"

namespace kestrel::editor {

void ViewController::connectCommandLabels() {
    auto viewOf = [this](const char* key, QWidget* widget) {
        return views_.emplace(key, platform::widgetView(widget)).first->second.get();
    };
    CommandLabelViews labels;
    labels.relax = viewOf("relax", ui_->relax);
    labels.capture = viewOf("capture", ui_->capture);
    labels.motor_set = viewOf("motor_set", ui_->motor_set);
    labels.read = viewOf("read", ui_->read);
    labels.detail_set = viewOf("detail_set", ui_->detail_set);
    labels.angle = views_.at("angle").get();
    labelCommands_ = std::make_unique<LabelCommands>(labels, *functionCMD_, cmdcnt);

    for (QLabel* label : {ui_->relax, ui_->capture, ui_->motor_set, ui_->read, ui_->detail_set}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
}

bool ViewController::commandLabelEvent(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label || label->property("identifier").toString().isEmpty()) return false;
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || mouse->button() != Qt::LeftButton) return false;
    // The press belongs to the label, not to the editor behind it (it would count as
    // a press outside the dial); the click runs on release over the label.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        if (label->rect().contains(mouse->position().toPoint())) {
            LabelTouchEvent(label->property("identifier").toString().toStdString());
        }
        return true;
    }
    return false;
}

void ViewController::LabelTouchEvent(const std::string& identifier) { labelCommands_->LabelTouchEvent(identifier); }

void ViewController::Colorreset() { labelCommands_->Colorreset(); }

void ViewController::test() { labelCommands_->test(); }

}  // namespace kestrel::editor
