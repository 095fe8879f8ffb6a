#include "tools/tool_windows.h"

#include "tools/file_list_view.h"
#include "tools/multi_lang_converter.h"

namespace kestrel::tools {

namespace {

template <typename Window>
void showOne(QWidget* owner, std::shared_ptr<platform::FilePanels> panels) {
    if (auto* open = owner->findChild<Window*>(QString(), Qt::FindDirectChildrenOnly)) {
        open->raise();
        open->activateWindow();
        return;
    }
    // The window deletes itself when it is closed.
    auto* window = new Window(std::move(panels), owner);
    // Start over the main window; a window manager may still place it elsewhere.
    window->move(owner->frameGeometry().center() - window->rect().center());
    window->show();
}

}  // namespace

void showStringsTableConverter(QWidget* owner, std::shared_ptr<platform::FilePanels> panels) {
    showOne<MultiLangConverter>(owner, std::move(panels));
}

void showHeaderBrowser(QWidget* owner, std::shared_ptr<platform::FilePanels> panels) {
    showOne<FileListView>(owner, std::move(panels));
}

}  // namespace kestrel::tools
