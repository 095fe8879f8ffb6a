#pragma once
// Paints a window at most once per frame of its screen. While a read chain runs, a
// reply and the next frame change the monitor lines and a field every 5 ms or so; each
// change would otherwise cost a paint pass of its own (the style sheet's panels and
// backgrounds under the changed views included), 200 passes a second where a screen
// shows 60. An update request that comes within a frame of the last pass is held back
// and sent once the frame is over, at the end of an event-loop turn that is awake
// anyway (a frame later at the latest): the changes of that frame are painted
// together, and a lone change is still painted at once.

#include <QObject>

#include <chrono>

#include "platform/qt/qt_shared_wake.h"

class QWidget;

namespace kestrel::app {

class RepaintPacer : public QObject {
public:
    // Paces `window` (a top-level widget), which becomes the pacer's parent.
    explicit RepaintPacer(QWidget* window);

    std::chrono::milliseconds frame() const { return frame_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendHeldRequest();

    QWidget* window_;
    std::chrono::milliseconds frame_;
    std::chrono::steady_clock::time_point lastPass_{};
    platform::SharedWakeTask held_;
    bool sending_ = false;
};

}  // namespace kestrel::app
