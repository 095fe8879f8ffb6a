/*
 * Pairs an application-wide event filter with a single-shot timer: input restarts the countdown,
 * and its expiry sets the shared cursor flash time to 0.
 */
#include "app/caret_blink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace kestrel::app {

CaretBlinkTimeout::CaretBlinkTimeout(QObject* parent, std::chrono::milliseconds timeout)
    : QObject(parent), flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeout);
    connect(&timeout_, &QTimer::timeout, this, &CaretBlinkTimeout::stopBlinking);
    // Without the filter and timer the setting is never touched, and the destructor skips its
    // restore by the same test.
    if (flashTime_ <= 0) return;  // the desktop does not blink
    QCoreApplication::instance()->installEventFilter(this);
    timeout_.start();
}

CaretBlinkTimeout::~CaretBlinkTimeout() {
    // The style hint belongs to the application and outlives this object, so a stopped blink is
    // undone here.
    if (flashTime_ > 0) QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
}

bool CaretBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
        blink();
        break;
    default:
        break;
    }
    // The event is only observed; the base class returns false, so it still reaches its widget.
    return QObject::eventFilter(watched, event);
}

// A running timer means the period is still in place, so a key press then only extends the wait.
void CaretBlinkTimeout::blink() {
    // Text widgets restart their caret's blinking when the period changes.
    if (!timeout_.isActive()) QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
    timeout_.start();
}

void CaretBlinkTimeout::stopBlinking() { QGuiApplication::styleHints()->setCursorFlashTime(0); }

}  // namespace kestrel::app
