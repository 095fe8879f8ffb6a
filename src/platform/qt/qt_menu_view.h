#pragma once
// A menu or menu item seen as a view: its text is the title.

#include <QPointer>

#include "platform/view.h"

class QAction;
class QMenu;

namespace kestrel::platform {

class QtActionView : public View {
public:
    explicit QtActionView(QAction* action) : action_(action) {}
    std::string text() const override;
    void setText(const std::string& text) override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    std::string toolTip() const override;
    void setToolTip(const std::string& toolTip) override;
    TextColor textColor() const override { return TextColor::Default; }
    void setTextColor(TextColor) override {}

private:
    QPointer<QAction> action_;
};

// A menu's title is the text of the action that opens it.
std::shared_ptr<View> menuView(QMenu* menu);

}  // namespace kestrel::platform
