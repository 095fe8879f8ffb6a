/*
 * Sets a minimum width on a combo box's popup list, taken from its widest entry, and sets it again
 * whenever the model reports a change to its entries. The closed box keeps its own width.
 */
#include "platform/qt/qt_combo_popup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace kestrel::platform {
namespace {

void fitPopup(QComboBox& box) {
    QAbstractItemView* view = box.view();
    // The entries, the list's frame and, when the list scrolls, its scroll bar.
    int width = view->sizeHintForColumn(0) + 2 * view->frameWidth() + 8;
    if (box.count() > box.maxVisibleItems()) width += box.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    view->setMinimumWidth(std::max(width, 0));
}

}  // namespace

void widenPopupToEntries(QComboBox& box) {
    // The mark is kept on the box itself, so a second call, or a second pass over the same root,
    // does not connect the signals twice.
    if (box.property("kestrelPopupWidened").toBool()) return;
    box.setProperty("kestrelPopupWidened", true);
    fitPopup(box);
    QAbstractItemModel* model = box.model();
    auto refit = [&box] { fitPopup(box); };
    // With the box as context the connections end when it is destroyed, so the reference held by
    // refit is not used after that.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &box, refit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &box, refit);
    QObject::connect(model, &QAbstractItemModel::modelReset, &box, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &box, refit);
}

void widenPopupsToEntries(QWidget& root) {
    for (QComboBox* box : root.findChildren<QComboBox*>()) widenPopupToEntries(*box);
}

}  // namespace kestrel::platform
