/*
 * Elides the stored string afresh in each paint, so a resize or a new text leaves no stale result
 * behind, and both size hints depend on the font alone.
 */
#include "monitor/text_line.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace kestrel::monitor {

TextLine::TextLine(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

QSize TextLine::sizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("M")) * 20, fontMetrics().height()}; }

// A minimum width of 0 lets the layout make the line narrower than its text; the paint then
// elides.
QSize TextLine::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void TextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width());
    style()->drawItemText(&painter, rect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                          foregroundRole());
}

}  // namespace kestrel::monitor
