// A screen reader names every control a user acts on, in every window, by what a
// sighted user reads: its caption (a button's own text, the label beside a field) is
// its accessible name, and its hover help (a tooltip; for the editor's twenty rows,
// the help the notice view shows) is its accessible description. The windows are
// built as the program builds them, with the English strings table.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "app/builtin_strings.h"
#include "app/startup_tables.h"
#include "app/windows_ctrl.h"
#include "editor/hover_help_text.h"
#include "kestrel/program_windows.h"
#include "platform/fakes/fakes.h"
#include "platform/qt/qt_mnemonic.h"
#include "platform/strings_file.h"
#include "platform/text_format.h"
#include "protocol/parameter_map.h"

namespace kestrel::widget_tests {
namespace {

// The part of a composite control that the control speaks for (a box's line edit, a
// spin box's field, a scroll area's bars and header) is no control of its own.
bool partOfAnother(const QWidget& widget) {
    if (qobject_cast<const QScrollBar*>(&widget) || qobject_cast<const QHeaderView*>(&widget)) return true;
    // A drop-down list's popup is a window of its own inside its box.
    for (const QWidget* outer = widget.parentWidget(); outer; outer = outer->parentWidget()) {
        if (qobject_cast<const QComboBox*>(outer) || qobject_cast<const QAbstractSpinBox*>(outer)) return true;
    }
    return false;
}

// A control a user acts on: whatever takes the keyboard or a click, and the editor's
// command labels, which run their command on a click.
bool actedOn(const QWidget& widget) {
    if (!widget.isVisibleTo(widget.window()) || partOfAnother(widget)) return false;
    if (qobject_cast<const QLabel*>(&widget)) return widget.cursor().shape() == Qt::PointingHandCursor;
    if (widget.objectName() == "dialFace") return true;  // dragged with the mouse
    const bool control = qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
                         qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
                         qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QTextEdit*>(&widget) ||
                         qobject_cast<const QPlainTextEdit*>(&widget);
    return control && widget.focusPolicy() != Qt::NoFocus;
}

// What a sighted user reads as the control's caption: a button's or a clickable
// label's own text, else the text of the label that names it (its buddy), else the
// name given for a control without a label of its own; a drop-down list without a
// label is read by the choice it shows.
QString caption(const QWidget& control) {
    if (auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
    for (const QLabel* label : control.window()->findChildren<QLabel*>()) {
        if (label->buddy() == &control) return label->text();
    }
    if (auto* box = qobject_cast<const QComboBox*>(&control); box && control.accessibleName().isEmpty()) {
        return box->currentText();
    }
    return control.accessibleName();
}

// The caption a screen reader says. On Linux Qt names a drop-down list by the choice
// it shows and ties its caption to it as the label it is labelled by, which is what
// the reader says first.
QString spokenCaption(QAccessibleInterface& accessible) {
    if (accessible.role() == QAccessible::ComboBox) {
        const auto labels = accessible.relations(QAccessible::Label);
        if (!labels.isEmpty() && labels.first().first) return labels.first().first->text(QAccessible::Name);
    }
    return accessible.text(QAccessible::Name);
}

QString withoutMnemonic(QString text) {
    static const QRegularExpression kMarked(QStringLiteral("\\(&.\\)"));
    text.remove(kMarked);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text.trimmed();
}

class AccessibleNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        platform::services().strings =
            app::loadStringsTable(platform::stringsPath(KESTREL_RESOURCE_DIR, "en")).table;
        app::resetProgramState();
        app::buildStartupTables();
        window = std::make_unique<app::WindowsCtrl>(delegate);
        delegate.menus = window->menuOutlets();
        assembleProgramWindows(*window, [] { return std::make_shared<platform::fakes::ScriptedFilePanels>(); }, {});
        window->windowDidLoad();
        showMainWindow(*window);
        delegate.applicationDidFinishLaunching();
    }
    void TearDown() override {
        window.reset();
        app::resetProgramState();
    }

    // Every control of `shown`: named by its caption, described by its hover help.
    void expectNamedAndDescribed(QWidget& shown, const std::map<const QWidget*, QString>& hoverHelp = {}) {
        int controls = 0;
        for (QWidget* widget : shown.findChildren<QWidget*>()) {
            if (!actedOn(*widget)) continue;
            ++controls;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr) << widget->objectName().toStdString();
            const QString name = spokenCaption(*accessible);
            const QString expected = withoutMnemonic(caption(*widget));
            const std::string which = shown.objectName().toStdString() + " " + widget->metaObject()->className() +
                                      " " + widget->objectName().toStdString();
            EXPECT_FALSE(expected.isEmpty()) << which << " has no caption";
            EXPECT_EQ(name.toStdString(), expected.toStdString()) << which;
            const auto help = hoverHelp.find(widget);
            const QString description = help != hoverHelp.end() ? help->second : widget->toolTip();
            EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), description.toStdString()) << which;
        }
        EXPECT_GT(controls, 0) << shown.objectName().toStdString();
    }

    platform::fakes::FakeServices fakes;
    QTemporaryDir dataHome;
    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> window;
};

TEST_F(AccessibleNames, TheEditorsControlsSayTheirCaptionAndHelp) {
    // The twenty rows' hover help, in the editor's registry order of their fields.
    std::map<const QWidget*, QString> help;
    for (int item = 1; item <= 20; ++item) {
        auto* field = window->findChild<QWidget*>(protocol::parameterItem(item)->fieldKey);
        ASSERT_NE(field, nullptr) << item;
        help[field] = QString::fromStdString(platform::localized(editor::hoverHelpKey(item)));
    }
    help[window->findChild<QWidget*>("dialFace")] = QString::fromStdString(platform::localized("dial_description"));
    expectNamedAndDescribed(*window, help);
}

TEST_F(AccessibleNames, EveryOtherWindowsControlsSayTheirCaptionAndHelp) {
    const std::pair<const char*, const char*> windows[] = {
        {"livemonitor", "LiveMonitorWindow"},
        {"packetlog", "PacketLogWindow"},
        {"checkup", "CheckupWindow"},
        {"snapshots", "SnapshotsWindow"},
        {"stringstableconverter", "MultiLangConverter"},
        {"headerbrowser", "FileListView"},
        {"port", "Config"},
        {"diagnose", "DoctorWindow"},
    };
    for (const auto& [action, name] : windows) {
        SCOPED_TRACE(name);
        window->findChild<QAction*>(action)->trigger();
        QWidget* shown = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (top->objectName() == name && top->isVisible()) shown = top;
                }
                return shown != nullptr;
            },
            3000));
        expectNamedAndDescribed(*shown);
        shown->close();
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
