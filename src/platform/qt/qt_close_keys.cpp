#include "platform/qt/qt_close_keys.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace kestrel::platform {
namespace {

// Esc reaches the window only when the focused widget, and every widget between it
// and the window, left it alone.
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        window_.close();
        return true;
    }

private:
    QWidget& window_;
};

}  // namespace

void closeOnEscapeAndCtrlW(QWidget& window) {
    new EscapeCloses(window);
    auto* close = new QAction(&window);
    close->setObjectName("closewindow");
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    window.addAction(close);
    QObject::connect(close, &QAction::triggered, &window, &QWidget::close);
}

}  // namespace kestrel::platform
