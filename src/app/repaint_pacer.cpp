#include "app/repaint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kestrel::app {

namespace {

// One frame of the primary screen, between 4 ms (240 Hz) and 33 ms (30 Hz).
std::chrono::milliseconds screenFrame() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double hertz = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
    return std::chrono::milliseconds(std::clamp(static_cast<int>(std::lround(1000.0 / hertz)), 4, 33));
}

}  // namespace

RepaintPacer::RepaintPacer(QWidget* window)
    : QObject(window), window_(window), frame_(screenFrame()), held_([this] { sendHeldRequest(); }, this) {
    window_->installEventFilter(this);
}

bool RepaintPacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::UpdateRequest || sending_) return false;
    const auto now = std::chrono::steady_clock::now();
    const auto since = now - lastPass_;
    if (since >= frame_ && !held_.pending()) {
        lastPass_ = now;
        return false;  // painted now
    }
    // Held: the window keeps its dirty regions and asks for no other pass until this
    // request is sent, once the frame is over, in a turn of the event loop that is
    // awake anyway (a frame later at the latest).
    if (!held_.pending()) held_.schedule(lastPass_ + frame_, frame_);
    return true;
}

void RepaintPacer::sendHeldRequest() {
    lastPass_ = std::chrono::steady_clock::now();
    QEvent request(QEvent::UpdateRequest);
    sending_ = true;
    QCoreApplication::sendEvent(window_, &request);
    sending_ = false;
}

}  // namespace kestrel::app
