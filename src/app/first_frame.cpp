#include "app/first_frame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kestrel::app {

namespace {

// Watches the window for its first paint pass. The pass paints and then flushes the
// window in one go; work posted from its paint event runs once the pass is done.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::function<void()> work) : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !posted_) {
            posted_ = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                work_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> work_;
    bool posted_ = false;
};

}  // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work) { new FirstFrameWatch(window, std::move(work)); }

}  // namespace kestrel::app
