#pragma once
// Mouse handling for dialogs embedded in the editor window: every press, release,
// drag and move that reaches the dialog ends there, so none of them reaches the
// position dial or the hover help of the editor behind it.

#include <QMouseEvent>

namespace kestrel::dialogs {

template <typename Base>
class SwallowsMouse : public Base {
public:
    using Base::Base;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace kestrel::dialogs
