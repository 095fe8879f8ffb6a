#pragma once
// The main window on screens smaller than the editor: the editor's fixed 1024 x 768
// content sits in a scroll area, so nothing in it moves or scales; the window takes
// the content's size when it fits and the screen's available size when it does not.

class QMainWindow;
class QWidget;

namespace kestrel::app {

class ContentScrollArea;

// Gives `window` a scroll area as its central widget, for content set with
// QScrollArea::setWidget. The scroll area has no frame, so on a screen that is large
// enough the window looks exactly as without it. Content made with the scroll area's
// viewport as its parent goes in as it is; content made elsewhere is moved in, and a
// widget tree under a style sheet has its whole style worked out again when it moves.
ContentScrollArea* scrollableCentralWidget(QMainWindow& window);

// Sizes `window` to show all of its content, but no more than the available part of
// its screen (minus the window frame, once the window system has given it one).
// False when the content is larger than that part.
bool fitWindowToScreen(QMainWindow& window);

}  // namespace kestrel::app
