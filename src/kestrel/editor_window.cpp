#include "kestrel/editor_window.h"

#include "app/screen_fit.h"
#include "app/snapshot_fields.h"
#include "app/windows_ctrl.h"
#include "dialogs/embedded_dialogs.h"
#include "editor/setting_validation.h"
#include "editor/view_controller.h"

namespace kestrel::app {

QWidget* buildEditorContent(WindowsCtrl& window) {
    auto* editor = new editor::ViewController(&window);
    dialogs::embedDialogs(editor);
    // Snapshots loaded into the setting fields are checked as if the user typed them.
    setSettingEntryCheck(
        [](const std::string& identifier, platform::View& field) { editor::settingEntered(identifier, field); });
    scrollableCentralWidget(window, editor);
    return editor;
}

}  // namespace kestrel::app
