#include "monitor/cached_text_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace kestrel::monitor {

bool CachedTextDelegate::CellText::operator==(const CellText& other) const {
    return width == other.width && mode == other.mode && text == other.text && font == other.font;
}

size_t qHash(const CachedTextDelegate::CellText& cell, size_t seed) {
    return qHashMulti(seed, cell.text, cell.font, cell.width, static_cast<int>(cell.mode));
}

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The panel, the selection and the focus frame, without the text.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (text.isEmpty()) return;

    // Where and in which colour the style would have put the text: the cell less the
    // style's text margin, or beside a check box or icon where a cell has one (only
    // then does the style need the text to place it, which lays it out).
    QRect area = cell.rect;
    if (cell.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) {
        cell.text = text;
        area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    }
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    area.adjust(margin, 0, -margin, 0);
    if (area.width() <= 0) return;
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                               : QPalette::Inactive;
    const QPalette::ColorRole role = (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    const QStaticText& shown = laidOut(text, cell.font, area.width(), cell.textElideMode);
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(group, role));
    painter->setClipRect(area);
    // Centred as the style centres a line: in whole pixels.
    const int top = area.top() + (area.height() - static_cast<int>(shown.size().height())) / 2;
    painter->drawStaticText(QPoint(area.left(), top), shown);
    painter->restore();
}

const QStaticText& CachedTextDelegate::laidOut(const QString& text, const QFont& font, int width,
                                               Qt::TextElideMode mode) const {
    // A column made narrower or a font changed lays the text out anew.
    const CellText key{text, font, width, mode};
    if (const auto found = texts_.constFind(key); found != texts_.constEnd()) return *found;
    // Bounded: a long session shows ever new rows; the cells on screen come back at
    // the next paint.
    if (texts_.size() >= kMaxCachedTexts) texts_.clear();
    QStaticText laid(QFontMetrics(font).elidedText(text, mode, width));
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    return *texts_.insert(key, laid);
}

}  // namespace kestrel::monitor
