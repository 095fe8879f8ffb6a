#include "kestrel/editor_window.h"

#include <QAction>
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <QPushButton>

#include "app/content_scroll_area.h"
#include "app/screen_fit.h"
#include "app/snapshot_fields.h"
#include "app/windows_ctrl.h"
#include "dialogs/embedded_dialogs.h"
#include "editor/setting_validation.h"
#include "editor/view_controller.h"
#include "platform/text_format.h"

namespace kestrel::app {
namespace {

// The look of the editor's command labels, for the buttons of the pinned row.
constexpr const char* kPinnedRowStyle = R"(
#PinnedRow { background: #22262d; border-top: 1px solid #2f343c; }
QLabel { color: #c5cbd3; }
QPushButton {
  color: #ffffff; border: 1px solid #4d89e6; border-radius: 6px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f7fdc, stop:1 #2e63b6);
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5590e6, stop:1 #3a72c6); }
QPushButton:disabled { color: #6b717a; border-color: #2a2e35; background: #1a1d22; })";

// A copy of the editor's "All settings  Read  Write" row, each part where the row
// has it, for the main window to pin under its view while the row is scrolled away
// (a 1024 x 600 screen shows the editor down to its last settings only). Read and
// Write run the commands of the editor's own labels.
QWidget* settingsRowCopy(editor::ViewController& editor, QRect& row) {
    auto* caption = editor.findChild<QLabel*>("detail_about");
    auto* read = editor.findChild<QLabel*>("read");
    auto* write = editor.findChild<QLabel*>("detail_set");
    if (!caption || !read || !write) return nullptr;
    row = caption->geometry().united(read->geometry()).united(write->geometry());

    auto* copy = new QWidget;
    copy->setFixedSize(row.size());
    auto place = [&row](QWidget* part, const QLabel* original) {
        part->setGeometry(original->geometry().translated(-row.topLeft()));
        part->setFont(original->font());
    };
    auto* captionCopy = new QLabel(QString::fromStdString(platform::localized("detail_about")), copy);
    place(captionCopy, caption);
    auto button = [&](const char* name, const char* key, QLabel* original, const char* identifier) {
        auto* b = new QPushButton(QString::fromStdString(platform::localized(key)), copy);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::TabFocus);
        place(b, original);
        QObject::connect(b, &QPushButton::clicked, &editor, [&editor, identifier] { editor.LabelTouchEvent(identifier); });
        return b;
    };
    button("pinnedRead", "read", read, "read");
    button("pinnedWrite", "detail_set", write, "detailset");
    return copy;
}

// Right of its panels the editor shows only its background.
int panelsRight(const QWidget& editor) {
    int right = 0;
    for (const QFrame* frame : editor.findChildren<QFrame*>()) {
        if (frame->property("look").toString() == "panel") right = std::max(right, frame->geometry().right() + 1);
    }
    return right;
}

}  // namespace

QWidget* buildEditorContent(WindowsCtrl& window) {
    // Made inside the scroll area that shows it: moved in afterwards, the editor would
    // have its style sheet worked out again for every view, a quarter of the start-up.
    ContentScrollArea* scroll = scrollableCentralWidget(window);
    auto* editor = new editor::ViewController(scroll->viewport());
    dialogs::embedDialogs(editor);
    // Snapshots loaded into the setting fields are checked as if the user typed them.
    setSettingEntryCheck(
        [](const std::string& identifier, platform::View& field) { editor::settingEntered(identifier, field); });
    // The Servo menu's five editor commands run as a click on their label does.
    for (const auto& item : window.labelCommandItems()) {
        QObject::connect(item.action, &QAction::triggered, editor,
                         [editor, identifier = item.identifier] { editor->LabelTouchEvent(identifier); });
    }
    scroll->setWidget(editor);
    scroll->setUsedWidth(panelsRight(*editor));
    QRect row;
    if (QWidget* copy = settingsRowCopy(*editor, row)) {
        scroll->pinRow(row, copy);
        scroll->findChild<QWidget*>("PinnedRow")->setStyleSheet(kPinnedRowStyle);
    }
    return editor;
}

}  // namespace kestrel::app
