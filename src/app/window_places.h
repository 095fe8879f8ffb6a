#pragma once
// Where the program's windows open, and the one rule they all keep: a window lies on
// the screen it opens on and is no larger than that screen's free area (the screen
// less its panels). A window opens where the user left it last time, or where it
// belongs the first time (and whenever the remembered place no longer lies on a
// screen): beside the editor, or over it.
//
// On Wayland the compositor places every window and a program cannot: there only
// the remembered size is restored, and nothing here moves a window.

#include <QRect>

#include <functional>
#include <string>

class QWidget;

namespace kestrel::app {

// `frame` moved, and shrunk where it is larger, so that it lies inside `room`.
QRect fittedInto(const QRect& frame, const QRect& room);

// False where the window system places the windows itself (Wayland).
bool windowsCanBePlaced();

// Keeps `window` on the screen it opens on (the one under its centre; else the
// screen of `near`; else its own): its size is bounded by that screen's free area,
// less the frame the window system gives it, and its frame is moved inside. A window
// not shown yet has no frame: it is fitted again once it is first shown.
void keepOnScreen(QWidget& window, const QWidget* near = nullptr);

// Restores the place remembered under `name` onto a screen that is there now;
// false when there is none (never saved, damaged, or on no screen now).
bool restorePlace(QWidget& window, const std::string& name);

// From now on remembers the place and size of `window` under `name` whenever they
// change (once they have stopped changing for a moment), when it is hidden and when
// the program ends.
void rememberPlace(QWidget& window, const std::string& name);

// Where a window goes when nothing is remembered for it.
using FirstPlace = std::function<void(QWidget& window)>;

// Over the middle of `owner`.
void placeOver(QWidget& window, const QWidget& owner);

// Places `window` (remembered place, else `firstPlace`), keeps it on the screen it
// opens on (or the screen of `near`) and remembers its place from then on.
void placeAndRemember(QWidget& window, const std::string& name, const FirstPlace& firstPlace, const QWidget* near);
// The same, beside `mainWindow` the first time.
void placeAndRemember(QWidget& window, const QWidget& mainWindow, const std::string& name);

}  // namespace kestrel::app
