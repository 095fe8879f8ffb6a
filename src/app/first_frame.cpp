#include "app/first_frame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kestrel::app {

namespace {

// Watches the widget for its first paint pass. The pass paints and then flushes the
// window in one go; work posted from its paint event runs once the pass is done.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& widget, std::function<void()> work, std::optional<std::chrono::milliseconds> latest)
        : QObject(&widget), work_(std::move(work)) {
        widget.installEventFilter(this);
        if (latest) QTimer::singleShot(*latest, this, [this] { runOnce(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { runOnce(); });
        }
        return false;
    }

private:
    void runOnce() {
        if (!work_) return;
        const std::function<void()> work = std::exchange(work_, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> work_;
};

}  // namespace

void afterFirstFrame(QWidget& widget, std::function<void()> work, std::optional<std::chrono::milliseconds> latest) {
    new FirstFrameWatch(widget, std::move(work), latest);
}

}  // namespace kestrel::app
