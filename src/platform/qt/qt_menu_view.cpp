/*
 * Lets a QAction be read and changed through the View interface, in standard strings instead of
 * Qt's. Without an action the setters do nothing, and the getters report empty texts, disabled and
 * hidden.
 */
#include "platform/qt/qt_menu_view.h"

#include <QAction>
#include <QMenu>

namespace kestrel::platform {

std::string QtActionView::text() const { return action_ ? action_->text().toStdString() : std::string(); }
void QtActionView::setText(const std::string& text) {
    if (action_) action_->setText(QString::fromStdString(text));
}
bool QtActionView::isEnabled() const { return action_ && action_->isEnabled(); }
void QtActionView::setEnabled(bool enabled) {
    if (action_) action_->setEnabled(enabled);
}
bool QtActionView::isHidden() const { return !action_ || !action_->isVisible(); }
void QtActionView::setHidden(bool hidden) {
    if (action_) action_->setVisible(!hidden);
}
std::string QtActionView::toolTip() const { return action_ ? action_->toolTip().toStdString() : std::string(); }
void QtActionView::setToolTip(const std::string& toolTip) {
    if (action_) action_->setToolTip(QString::fromStdString(toolTip));
}

// The view works on the menu's own action, so hiding or disabling it affects the menu's entry
// where it is shown. The menu must not be null.
std::shared_ptr<View> menuView(QMenu* menu) { return std::make_shared<QtActionView>(menu->menuAction()); }

}  // namespace kestrel::platform
