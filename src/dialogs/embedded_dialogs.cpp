/*
 * Creates the two dialogs inside their named containers in the editor and returns pointers to
 * them.
 */
#include "dialogs/embedded_dialogs.h"

#include <QVBoxLayout>

#include "dialogs/msg_main.h"
#include "dialogs/wait_main.h"

namespace kestrel::dialogs {

namespace {

// Returns null when the editor has no such container, so callers must check. The container must
// not have a layout yet, as Qt keeps the first one. It owns the dialog as its parent; the returned
// pointer must not be deleted.
template <typename Dialog>
Dialog* fill(QWidget* editor, const char* containerName) {
    auto* container = editor->findChild<QWidget*>(containerName);
    if (!container) return nullptr;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dialog = new Dialog(container);
    layout->addWidget(dialog);
    return dialog;
}

}  // namespace

EmbeddedDialogs embedDialogs(QWidget* editor) {
    return {fill<MsgMain>(editor, "ContrainerView_MsgView"), fill<WaitMain>(editor, "ContrainerView_WaitView")};
}

}  // namespace kestrel::dialogs
