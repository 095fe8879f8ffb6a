// Hover help: a pointer move over one of the twenty rows shows that row's help text
// in the notice view, with the servo's current status list for the two status rows.
// Moves over the editor's child widgets reach the handler through an event filter.

#include <QMouseEvent>
#include <QTextEdit>

#include "editor/hover_help_text.h"
#include "editor/view_controller.h"
#include "editor/window_coordinates.h"
#include "ui_view_controller.h"

namespace kestrel::editor {

namespace {
constexpr int kNoticePointSize = 18;
}

void ViewController::watchPointerMoves() {
    setMouseTracking(true);
    for (QWidget* child : findChildren<QWidget*>()) {
        // The embedded dialogs keep their pointer moves to themselves.
        if (ui_->ContrainerView_MsgView->isAncestorOf(child) || ui_->ContrainerView_WaitView->isAncestorOf(child) ||
            child == ui_->ContrainerView_MsgView || child == ui_->ContrainerView_WaitView) {
            continue;
        }
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    if (commandLabelEvent(watched, event)) return true;
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && mouse->buttons() == Qt::NoButton) {
            mouseMoved(windowPoint(QPointF(widget->mapTo(this, mouse->position().toPoint()))));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ViewController::mouseMoved(const QPointF& location) {
    if (!insideContent(location.x(), location.y())) return;
    if (const HoverRow* row = hoverRowAt(location.x(), location.y())) str = hoverHelpFor(*row);

    QTextEdit* notice = ui_->NoticeMSGview;
    QFont font = notice->font();
    font.setPointSize(kNoticePointSize);
    notice->setFont(font);
    views_.at("NoticeMSGview")->setTextColor(platform::TextColor::White);
    // Only write when the text changed: rewriting the same text would reset the
    // user's scroll position in a long status list.
    if (notice->toPlainText().toStdString() != str) views_.at("NoticeMSGview")->setText(str);
}

}  // namespace kestrel::editor
