#pragma once
// The application's look: Qt's Fusion style with a dark palette, so that dialogs and
// alerts match the dark editor window.

class QApplication;

namespace kestrel::app {

void applyDarkStyle(QApplication& application);

}  // namespace kestrel::app
