#pragma once
// Draws a table's cells from laid-out texts it keeps. A busy packet log repaints its
// whole table each time new rows arrive, and the standard delegate lays every cell's
// text out anew (twice: once to size it, once to draw it); most of those cells were
// on screen a moment ago with the same text and the same column width. This delegate
// keeps each cell text elided to its width and laid out (QStaticText), so a cell seen
// before costs a lookup and a glyph run. The style still draws the cell's panel
// (selection, hover, focus), exactly as for any other cell.

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace kestrel::monitor {

class CachedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The texts laid out and kept (bounded).
    qsizetype cachedTexts() const { return texts_.size(); }
    // A tall table shows a few hundred cells; this keeps them several times over. Each
    // laid-out text holds its glyph run (about 450 bytes): a full cache is kept memory.
    static constexpr qsizetype kMaxCachedTexts = 1024;

    // A cell text as laid out: the text, its font, the width it was elided to.
    struct CellText {
        QString text;
        QFont font;
        int width;
        Qt::TextElideMode mode;
        bool operator==(const CellText& other) const;
    };

private:
    const QStaticText& laidOut(const QString& text, const QFont& font, int width, Qt::TextElideMode mode) const;

    mutable QHash<CellText, QStaticText> texts_;
};

size_t qHash(const CachedTextDelegate::CellText& cell, size_t seed = 0);

}  // namespace kestrel::monitor
