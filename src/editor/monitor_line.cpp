/*
 * Draws a single-line field whose text is cut in the middle when it is too wide. paintEvent asks
 * shownText what to show and leaves the drawing to QLineEdit unless the text was cut; text()
 * itself is not altered.
 */
#include "editor/monitor_line.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kestrel::editor {

namespace {
// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int kTextMargin = 2;
}  // namespace

MonitorLine::MonitorLine(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { setToolTip(text); });
}

QRect MonitorLine::textArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.marginsRemoved(textMargins()).adjusted(kTextMargin, 0, -kTextMargin, 0);
}

QString MonitorLine::shownText() const {
    if (hasFocus()) return text();
    const int width = textArea().width();
    Elision& last = lastElision_;
    // Text, width and font together decide the result, so a change in one of them forces a new
    // measurement.
    if (last.width != width || last.text != text() || last.font != font()) {
        last = {text(), width, font(), fontMetrics().elidedText(text(), Qt::ElideMiddle, width)};
    }
    return last.shown;
}

void MonitorLine::paintEvent(QPaintEvent* event) {
    const QString shown = shownText();
    if (shown == text()) return QLineEdit::paintEvent(event);

    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The base class paint is skipped on this path, so the panel has to be drawn here, before the
    // text that goes over it.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace kestrel::editor
