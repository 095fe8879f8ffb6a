// The main window's saved-data commands: File > Save, Edit > Undo and Redo on the
// store's undo manager, Servo > Snapshots..., the unsaved-changes mark in the title,
// and Quit with the saved-data check.

#include <QEvent>
#include <QMenuBar>
#include <QUndoStack>

#include "app/snapshot_context.h"
#include "app/snapshots_window.h"
#include "app/windows_ctrl.h"
#include "platform/text_format.h"

namespace kestrel::app {

namespace {
QString qt(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

void WindowsCtrl::buildSavedDataMenus() {
    savedData_ = new SavedData(this);
    quitSequence_ = new QuitSequence(*savedData_, this);
    using platform::localized;

    file_ = new QMenu(qt(localized("file")), this);
    save_ = file_->addAction(qt(localized("save")));
    save_->setShortcut(QKeySequence::Save);
    edit_ = new QMenu(qt(localized("edit")), this);
    undo_ = edit_->addAction(qt(localized("undo")));
    undo_->setShortcut(QKeySequence::Undo);
    redo_ = edit_->addAction(qt(localized("redo")));
    // Ctrl+Shift+Z on every desktop (the platform's own Redo key is Ctrl+Y alone on
    // some), and Ctrl+Y as well.
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Between the application menu and the servo menu, where a desktop user looks.
    menuBar()->insertMenu(tool_->menuAction(), file_);
    menuBar()->insertMenu(tool_->menuAction(), edit_);
    tool_->addSeparator();
    snapshots_ = tool_->addAction(qt(localized("snapshots_menu")));
    snapshots_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    // Save works from every window. Undo and Redo act on what the window in front
    // holds: here and in the Snapshots window (which takes them on when it opens) the
    // snapshots, elsewhere nothing of them; a focused text field takes its own Ctrl+Z.
    save_->setShortcutContext(Qt::ApplicationShortcut);
    // Nothing to undo until the store is in use.
    undo_->setEnabled(false);
    redo_->setEnabled(false);

    file_->setObjectName("file");
    edit_->setObjectName("edit");
    save_->setObjectName("save");
    undo_->setObjectName("undo");
    redo_->setObjectName("redo");
    snapshots_->setObjectName("snapshots");

    connect(save_, &QAction::triggered, this, [this] { savedData_->saveAction(); });
    connect(undo_, &QAction::triggered, this, [this] {
        if (QUndoStack* undo = savedData_->windowWillReturnUndoManager()) undo->undo();
    });
    connect(redo_, &QAction::triggered, this, [this] {
        if (QUndoStack* undo = savedData_->windowWillReturnUndoManager()) undo->redo();
    });
    connect(snapshots_, &QAction::triggered, this, [this] {
        if (auto* window = SnapshotsWindow::open(*savedData_, filePanels_, this)) window->addActions({undo_, redo_});
    });
    connect(savedData_, &SavedData::contextCreated, this, [this](SnapshotContext* context) { attachToContext(context); });
}

void WindowsCtrl::attachToContext(SnapshotContext* context) {
    QUndoStack* undo = context->undoManager();
    const QString undoTitle = undo_->text(), redoTitle = redo_->text();
    auto follow = [this, undo, undoTitle, redoTitle] {
        undo_->setEnabled(undo->canUndo());
        redo_->setEnabled(undo->canRedo());
        undo_->setText(undo->canUndo() ? undoTitle + " " + undo->undoText() : undoTitle);
        redo_->setText(undo->canRedo() ? redoTitle + " " + undo->redoText() : redoTitle);
    };
    connect(undo, &QUndoStack::indexChanged, this, follow);
    connect(undo, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    follow();
    markTitle();
    setWindowModified(context->hasChanges());
}

void WindowsCtrl::markTitle() {
    // "[*]" shows as "*" while the store has unsaved changes.
    if (savedData_ && savedData_->existingContext() && !windowTitle().contains("[*]")) {
        setWindowTitle(windowTitle() + "[*]");
    }
}

void WindowsCtrl::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) markTitle();
}

void WindowsCtrl::quitKestrel() { quitSequence_->quit(); }

}  // namespace kestrel::app
