#include "platform/qt/text_color_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kestrel::platform {

void TextColorLabel::setTextColor(std::optional<QColor> color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void TextColorLabel::paintEvent(QPaintEvent* event) {
    // Only plain one-line texts are painted here (the command labels): anything else,
    // or no colour set, is left to QLabel.
    if (!color_ || textFormat() != Qt::PlainText || !pixmap().isNull() || wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // The text where QLabel puts it: the contents rectangle less the margin and indent.
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int shift =
        indent() < 0 ? (frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 - margin() : 0) : indent();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (shift > 0) {
        if (align & Qt::AlignLeft) area.setLeft(area.left() + shift);
        if (align & Qt::AlignRight) area.setRight(area.right() - shift);
        if (align & Qt::AlignTop) area.setTop(area.top() + shift);
        if (align & Qt::AlignBottom) area.setBottom(area.bottom() - shift);
    }
    QStyleOption option;
    option.initFrom(this);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        option.palette.setColor(group, foregroundRole(), *color_);
    }
    style()->drawItemText(&painter, area, static_cast<int>(align), option.palette, isEnabled(), text(),
                          foregroundRole());
}

}  // namespace kestrel::platform
