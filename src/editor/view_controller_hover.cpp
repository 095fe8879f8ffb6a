// Hover help: a pointer move over one of the twenty rows shows that row's help text
// in the notice view, with the servo's current status list for the two status rows.
// Moves over the editor's child widgets reach the handler through an event filter.

#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextEdit>

#include "editor/hover_help_text.h"
#include "editor/view_controller.h"
#include "editor/window_coordinates.h"
#include "ui_view_controller.h"

namespace kestrel::editor {

namespace {

constexpr int kNoticePointSize = 18;

bool isSeparatorLine(const QString& line) {
    return line.size() > 1 && line.count(u'-') == line.size();
}

// The width a line of the notice view may take without wrapping, with room kept for
// the scroll bar that a long text brings.
int lineRoom(const QTextEdit& notice) {
    const int margins = 2 * static_cast<int>(notice.document()->documentMargin());
    const int scrollBar = notice.verticalScrollBar()->isVisible() ? 0 : notice.verticalScrollBar()->sizeHint().width();
    return notice.viewport()->width() - margins - scrollBar;
}

// The status lists open with a separator line of hyphens that is wider than the
// notice view at 18 points and would wrap into a second line; the view shows it cut
// to its width. The list itself (in `str`) stays as the decoder made it.
QString withFittedSeparators(const std::string& text, const QTextEdit& notice) {
    QStringList lines = QString::fromStdString(text).split(u'\n');
    const QFontMetrics metrics(notice.font());
    const int room = lineRoom(notice);
    for (QString& line : lines) {
        if (!isSeparatorLine(line)) continue;
        while (line.size() > 1 && metrics.horizontalAdvance(line) > room) line.chop(1);
    }
    return lines.join(u'\n');
}

}  // namespace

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
    const QString shown = withFittedSeparators(str, *notice);
    if (notice->toPlainText() != shown) notice->setPlainText(shown);
}

}  // namespace kestrel::editor
