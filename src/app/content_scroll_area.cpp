/*
 * Keeps the horizontal bar away while only empty margin is cut off, and shows a strip with the
 * pinned row's copy while the row is out of view. Resizes, scrolling and changes of the vertical
 * range all lead to updatePinnedRow(), which decides afresh from the current geometry.
 */
#include "app/content_scroll_area.h"

#include <QScrollBar>

#include <algorithm>

namespace kestrel::app {
namespace {

constexpr int kStripPadding = 6;  // above and below the row's copy

}  // namespace

ContentScrollArea::ContentScrollArea(QWidget* parent) : QScrollArea(parent) {
    setObjectName("EditorScrollArea");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updatePinnedRow(); });
}

// The strip is a child of the area and not of the viewport, so it does not scroll with the
// content.
void ContentScrollArea::pinRow(const QRect& row, QWidget* copy) {
    row_ = row;
    bar_ = new QWidget(this);
    bar_->setObjectName("PinnedRow");
    bar_->setAttribute(Qt::WA_StyledBackground);
    copy_ = copy;
    copy_->setParent(bar_);
    bar_->hide();
    updatePinnedRow();
}

bool ContentScrollArea::rowPinned() const { return bar_ && !bar_->isHidden(); }

void ContentScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateHorizontalBar();
    updatePinnedRow();
}

void ContentScrollArea::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    updatePinnedRow();
}

void ContentScrollArea::setUsedWidth(int width) {
    usedWidth_ = width;
    updateHorizontalBar();
}

void ContentScrollArea::updateHorizontalBar() {
    const QWidget* content = widget();
    if (!content) return;
    // The view's width once a vertical bar, needed or not yet shown, has taken its own.
    const bool verticalNeeded = content->height() > height();
    // With a used width of 980, an area 1000 wide and a vertical bar of 14, the view is 986 and
    // needs no horizontal bar.
    const int view = width() - (verticalNeeded ? verticalScrollBar()->sizeHint().width() : 0);
    const int used = usedWidth_ > 0 ? std::min(usedWidth_, content->width()) : content->width();
    const Qt::ScrollBarPolicy policy = view >= used ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
}

void ContentScrollArea::updatePinnedRow() {
    // Changing the margins resizes the viewport, which can lead back here; the flag stops that
    // recursion.
    if (!bar_ || updating_) return;
    updating_ = true;
    const int stripHeight = copy_->height() + 2 * kStripPadding;
    // Whether the row shows whole in the view as it would be without the strip.
    const QMargins margins = viewportMargins();
    const int viewTop = verticalScrollBar()->value();
    // Adding the strip's margin back makes the test independent of the strip: 648 + 52 is still
    // 700. Otherwise a row near the lower edge could make the strip come and go in turn.
    const int viewHeight = viewport()->height() + margins.bottom();
    const bool rowInView = row_.top() >= viewTop && row_.bottom() < viewTop + viewHeight;
    const QMargins wanted(0, 0, 0, rowInView ? 0 : stripHeight);
    if (margins != wanted) setViewportMargins(wanted);
    if (rowInView) {
        bar_->hide();
    } else {
        const QRect view = viewport()->geometry();
        // QRect::bottom() is the last row inside the view, so the strip starts one below it.
        bar_->setGeometry(view.left(), view.bottom() + 1, view.width(), stripHeight);
        copy_->move(row_.left() - horizontalScrollBar()->value(), kStripPadding);
        bar_->show();
        bar_->raise();
    }
    updating_ = false;
}

}  // namespace kestrel::app
