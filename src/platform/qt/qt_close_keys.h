#pragma once
// Esc and Ctrl+W close a window of the program, as they close a dialog.

class QWidget;

namespace kestrel::platform {

// From now on Ctrl+W closes `window`, and so does Esc unless something in the window
// takes Esc for itself first: a field that drops what was typed, an open list, a
// button whose shortcut Esc is (a running check-up's Cancel).
void closeOnEscapeAndCtrlW(QWidget& window);

}  // namespace kestrel::platform
