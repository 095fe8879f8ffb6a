#pragma once
// The main window's content as the program builds it: the editor with its two embedded
// dialogs, in the window's scroll area, the Servo menu's label commands joined to it,
// and the editor's entry check handed to the app layer for snapshots loaded into the
// fields. The entry point and the benchmarks
// share it, so that what a benchmark measures is the window the user runs. It lives on
// the top floor beside the entry point, in a library of its own above the editor and dialogs.

class QWidget;

namespace kestrel::app {

class WindowsCtrl;

// Builds the editor into `window` and returns it.
QWidget* buildEditorContent(WindowsCtrl& window);

}  // namespace kestrel::app
