#include "tools/tool_windows.h"

#include <utility>

#include "app/window_places.h"

#include "tools/file_list_view.h"
#include "tools/multi_lang_converter.h"

namespace kestrel::tools {

namespace {

template <typename Window>
Window* openOne(QWidget* owner) {
    return owner->findChild<Window*>(QString(), Qt::FindDirectChildrenOnly);
}

// The tool's open window, brought to the front, or a new one; true when it is new.
template <typename Window>
std::pair<Window*, bool> showOne(QWidget* owner, std::shared_ptr<platform::FilePanels> panels, const char* placeName) {
    if (auto* open = openOne<Window>(owner)) {
        open->raise();
        open->activateWindow();
        return {open, false};
    }
    // The window deletes itself when it is closed.
    auto* window = new Window(std::move(panels), owner);
    // Where the user left it last time; the first time over the main window.
    app::placeAndRemember(
        *window, placeName, [owner](QWidget& shown) { app::placeOver(shown, *owner); }, owner);
    window->show();
    return {window, true};
}

}  // namespace

void showStringsTableConverter(QWidget* owner, std::shared_ptr<platform::FilePanels> panels) {
    const auto [converter, isNew] = showOne<MultiLangConverter>(owner, std::move(panels), "converter");
    if (!isNew) return;
    // An open header browser shows the folder each table goes to.
    QObject::connect(converter, &MultiLangConverter::tableWritten, owner, [owner](const QString& folder) {
        if (auto* browser = openOne<FileListView>(owner)) browser->tableWritten(folder.toStdString());
    });
}

void showHeaderBrowser(QWidget* owner, std::shared_ptr<platform::FilePanels> panels) {
    showOne<FileListView>(owner, std::move(panels), "header_browser");
}

}  // namespace kestrel::tools
