// The command labels: relax, capture, set position, read and write all. A click on a
// label runs its command; the label flashes black until the colour reset. Tab reaches
// each label, and Space or Return runs it as a click does.

#include <QKeyEvent>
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
        // By Tab only: a click leaves the focus where it was, so that a field being
        // edited is not checked by a click on a label.
        label->setFocusPolicy(Qt::TabFocus);
        label->installEventFilter(this);
    }
}

namespace {

bool isActivationKey(const QEvent* event) {
    const auto* key = dynamic_cast<const QKeyEvent*>(event);
    if (!key || key->modifiers() & ~Qt::KeypadModifier) return false;
    return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

bool ViewController::commandLabelEvent(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label || label->property("identifier").toString().isEmpty()) return false;
    if (event->type() == QEvent::KeyPress && isActivationKey(event)) {
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            LabelTouchEvent(label->property("identifier").toString().toStdString());
        }
        return true;
    }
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
