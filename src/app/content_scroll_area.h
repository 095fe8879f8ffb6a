#pragma once
// The scroll area that the editor's fixed 1024 x 768 content sits in on a screen
// smaller than it. Two things keep a small screen from costing more than it must:
// - the horizontal scroll bar stays away while all it would reveal is the content's
//   right margin, where only its background shows (the vertical bar takes no more
//   than that margin);
// - a row of the content can be pinned: while that row is not wholly in view, a copy
//   of it (a widget the caller builds) stands under the view at the row's own x, so
//   that its commands are at hand without a scroll hunt. The content itself is never
//   moved, scaled or laid out again.

#include <QRect>
#include <QScrollArea>

namespace kestrel::app {

class ContentScrollArea : public QScrollArea {
public:
    explicit ContentScrollArea(QWidget* parent = nullptr);

    // The content shows nothing but its background right of `width` (its panels end
    // there): a view that narrow needs no horizontal bar.
    void setUsedWidth(int width);

    // `row` is the pinned row's place in the content; `copy` (the area takes it) is
    // shown under the view, at that place's x, while the place is not wholly in view.
    void pinRow(const QRect& row, QWidget* copy);
    bool rowPinned() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateHorizontalBar();
    void updatePinnedRow();

    int usedWidth_ = 0;  // 0: the content's whole width
    QRect row_;
    QWidget* bar_ = nullptr;   // the strip under the view
    QWidget* copy_ = nullptr;  // the row's copy, inside the strip
    bool updating_ = false;
};

}  // namespace kestrel::app
