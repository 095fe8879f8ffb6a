// The whole program driven by its keys, as the entry point puts it together: every
// menu and item has an Alt letter of its own in both languages, and each key sequence
// sent to each window runs its command or closes the window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>

#include "app/config.h"
#include "app/snapshot_context.h"
#include "app/snapshots_window.h"
#include "app/startup_tables.h"
#include "app/windows_ctrl.h"
#include "checkup_ui/checkup_window.h"
#include "doctor_ui/doctor_window.h"
#include "editor/view_controller.h"
#include "kestrel/program_windows.h"
#include "monitor/live_monitor_window.h"
#include "monitor/packet_log_window.h"
#include "platform/qt/text_color_label.h"
#include "platform/strings_file.h"
#include "saved_data_fixture.h"
#include "tools/file_list_view.h"
#include "tools/multi_lang_converter.h"

namespace kestrel::widget_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The program as the entry point builds it, its main window shown and in front, a
// fake port open behind the controller that writes the frames.
class ProgramKeys : public SavedDataTest {
public:
    void SetUp() override {
        SavedDataTest::SetUp();
        start();
    }
    void TearDown() override {
        main.reset();
        SavedDataTest::TearDown();
    }

    void start(const char* language = nullptr) {
        main.reset();
        app::resetProgramState();
        app::buildStartupTables();
        if (language) {
            services.strings->entries =
                platform::FileStringsTable::load(platform::stringsPath(KESTREL_RESOURCE_DIR, language)).entries();
        }
        main = std::make_unique<app::WindowsCtrl>(delegate);
        delegate.menus = main->menuOutlets();
        kestrel::assembleProgramWindows(*main, [this] { return panels; }, {});
        editor = main->findChild<editor::ViewController*>();
        main->windowDidLoad();
        delegate.applicationDidFinishLaunching();
        port = std::make_shared<platform::fakes::FakeSerialPort>("usb-test", "/dev/null");
        app::appdelegate->setSerialPort(port);
        port->open();  // reports the port open: Disconnect becomes possible
        main->show();
        bringToFront(main.get());
    }

    static void bringToFront(QWidget* window) {
        window->show();
        window->activateWindow();
        // The offscreen platform does not activate a window that has a parent, as a
        // window manager does: it is told here.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000));
    }

    // Sends `keys` as the user types them: to the widget that has the focus in the
    // active window, or the window itself.
    static void press(QWidget* window, const QKeySequence& keys) {
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        const QKeyCombination combination = keys[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
        QCoreApplication::processEvents();  // menu commands are queued
    }

    template <typename T = QWidget>
    T* find(const char* name = nullptr) const {
        return name ? main->findChild<T*>(name) : main->findChild<T*>();
    }

    // The frames written with command code `code`.
    std::size_t framesWithCode(std::uint8_t code) const {
        return static_cast<std::size_t>(std::count_if(port->written.begin(), port->written.end(),
                                                      [code](const Bytes& frame) { return frame[2] == code; }));
    }

    // A quit stops the main loop: one that was not running stops the next as soon as it
    // starts. This one runs and stops at once, so that the next loop runs as usual.
    static void takeUpTheQuit() {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    std::vector<Bytes> framesSince(std::size_t count) const {
        return {port->written.begin() + static_cast<long>(count), port->written.end()};
    }

    // Every setting field with a value the write-all command accepts.
    void fillSettings() {
        for (auto* field : editor->findChildren<QLineEdit*>()) {
            const QString identifier = field->property("identifier").toString();
            if (!field->isReadOnly() && identifier != "angle" && !identifier.isEmpty()) field->setText("1");
        }
        for (auto* box : editor->findChildren<QComboBox*>()) box->setCurrentIndex(0);
    }

    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> main;
    QWidget* editor = nullptr;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
    std::shared_ptr<platform::fakes::ScriptedFilePanels> panels = std::make_shared<platform::fakes::ScriptedFilePanels>();
};

// The letter Alt takes in `text`, upper case; 0 when it has none. Two marks count as none.
QChar mnemonicOf(const QString& text) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (mnemonic.isEmpty() || text.count(QRegularExpression("&[^&]")) != 1) return {};
    return QChar(mnemonic[0].key()).toUpper();
}

TEST_F(ProgramKeys, EveryMenuAndItemHasAnAltLetterOfItsOwnInBothLanguages) {
    for (const char* language : {"en", "zh-Hant"}) {
        start(language);
        std::set<QChar> bar;
        for (QAction* menuAction : main->menuBar()->actions()) {
            const QString title = menuAction->text();
            const QChar letter = mnemonicOf(title);
            EXPECT_TRUE(letter.isLetterOrNumber() && letter.unicode() < 128) << language << ": " << title.toStdString();
            EXPECT_TRUE(bar.insert(letter).second) << language << ": " << title.toStdString() << " shares its letter";
            std::set<QChar> items;
            for (QAction* item : menuAction->menu()->actions()) {
                if (item->isSeparator()) continue;
                const QChar itemLetter = mnemonicOf(item->text());
                EXPECT_FALSE(itemLetter.isNull()) << language << ": " << item->text().toStdString();
                EXPECT_TRUE(items.insert(itemLetter).second)
                    << language << ": " << item->text().toStdString() << " shares its letter in " << title.toStdString();
            }
        }
        // The dialogs inside the main window take Alt letters of their own while shown:
        // no menu may take the same ones.
        for (auto* button : editor->findChildren<QLabel*>()) {
            if (!button->buddy()) continue;
            const QChar letter = mnemonicOf(button->text());
            EXPECT_FALSE(bar.count(letter)) << language << ": the dialog's " << button->text().toStdString()
                                            << " and a menu share their letter";
        }
        // Where a menu text titles a window too, the title does not show the mark.
        EXPECT_FALSE(main->windowTitle().contains('&')) << main->windowTitle().toStdString();
        find<QAction>("port")->trigger();
        ASSERT_NE(find<app::Config>(), nullptr);
        EXPECT_FALSE(find<app::Config>()->windowTitle().contains('&'));
        find<app::Config>()->close();
    }
}

TEST_F(ProgramKeys, AltWithALetterF10AndAltAloneReachTheMenus) {
    start("en");
    QMenuBar* bar = main->menuBar();
    QTest::keyPress(main.get(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(main.get(), Qt::Key_Alt);
    EXPECT_EQ(bar->activeAction(), bar->actions().front()) << "Alt alone puts the keys in the menu bar";
    QTest::keyClick(bar, Qt::Key_Escape);

    press(main.get(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(bar->activeAction(), bar->actions().front()) << "F10 opens the first menu";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->actions().front()->menu()->isVisible(); }, 2000));
    bar->actions().front()->menu()->hide();
    bringToFront(main.get());

    press(main.get(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(bar->activeAction(), find<QMenu>("tool")->menuAction()) << "Alt+S opens the Servo menu";
    find<QMenu>("tool")->hide();
}

// The label commands: the key runs what a click on the label runs, flash included.
TEST_F(ProgramKeys, TheServoMenusKeysRunWhatAClickOnTheLabelRuns) {
    fillSettings();
    find<QLineEdit>("angle")->setText("512");
    const std::pair<const char*, QKeySequence> commands[] = {
        {"read", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
        {"detail_set", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)},
        {"relax", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
        {"capture", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)},
        {"motor_set", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
    };
    for (const auto& [label, keys] : commands) {
        auto* shown = find<platform::TextColorLabel>(label);
        ASSERT_NE(shown, nullptr) << label;
        std::size_t before = port->written.size();
        QTest::mouseClick(shown, Qt::LeftButton);
        const auto clicked = framesSince(before);
        ASSERT_FALSE(clicked.empty()) << label;
        shown->setTextColor(std::nullopt);

        before = port->written.size();
        press(main.get(), keys);
        EXPECT_EQ(framesSince(before), clicked) << label;
        EXPECT_EQ(shown->textColor(), QColor(Qt::black)) << label << " flashes as on a click";
        EXPECT_TRUE(services.alerts->shown.empty()) << label << ": " << services.alerts->shown.front().message;
    }
}

struct KeyCase {
    const char* name;
    QKeySequence keys;
    std::function<bool(ProgramKeys&)> ran;
};

TEST_F(ProgramKeys, TheMainWindowsKeysOpenTheirWindowsAndRunTheirCommands) {
    const KeyCase cases[] = {
        {"Serial Port…", QKeySequence(Qt::CTRL | Qt::Key_K), [](ProgramKeys& t) { return t.find<app::Config>(); }},
        {"Live Monitor", QKeySequence(Qt::CTRL | Qt::Key_M),
         [](ProgramKeys& t) { return t.find<monitor::LiveMonitorWindow>(); }},
        {"Packet Log", QKeySequence(Qt::CTRL | Qt::Key_L),
         [](ProgramKeys& t) { return t.find<monitor::PacketLogWindow>(); }},
        {"Snapshots…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         [](ProgramKeys& t) { return t.find<app::SnapshotsWindow>(); }},
        {"Check-up…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
         [](ProgramKeys& t) { return t.find<checkup_ui::CheckupWindow>(); }},
        {"Detect Servo", QKeySequence(Qt::CTRL | Qt::Key_D),
         // A second servo init frame, after the one the port's opening sent.
         [](ProgramKeys& t) { return QTest::qWaitFor([&] { return t.framesWithCode(0x90) == 2; }, 2000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        state::ToolbarFlag = "";
        press(main.get(), c.keys);
        EXPECT_TRUE(c.ran(*this));
    }
}

TEST_F(ProgramKeys, DisconnectFreesThePortAndLeavesTheFieldsAsARemovalDoes) {
    state::CanUseKestrel = "true";
    state::ToolbarFlag = "MotorInitOK";
    ASSERT_TRUE(QTest::qWaitFor([] { return state::ToolbarFlag == ""; }, 2000));
    servoRead(kServo);
    // A detection reply a moment ago, not yet taken up: it must not enable the fields
    // again once the port is given up.
    state::ToolbarFlag = "MotorInitOK";
    QAction* disconnect = find<QAction>("disconnect");
    ASSERT_TRUE(disconnect->isEnabled());
    const std::size_t before = port->written.size();
    press(main.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(app::appdelegate->serialPort(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return state::ToolbarFlag == ""; }, 2000));
    for (const char* key : protocol::kSettingFieldKeys) {
        EXPECT_FALSE(state::ObjectDictionaryArray.find(key)->isEnabled()) << key;
        EXPECT_EQ(state::ObjectDictionaryArray.find(key)->text(), "") << key;
    }
    EXPECT_EQ(state::ObjectDictionaryArray.find("ConnectStatus")->text(), "Not_connect");
    EXPECT_FALSE(disconnect->isEnabled()) << "nothing left to disconnect";
    // The commands that follow reach no port.
    press(main.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    EXPECT_EQ(port->written.size(), before);
}

TEST_F(ProgramKeys, DisconnectWhileConnectingEndsTheWait) {
    state::ToolbarFlag = "InitSerialPort";
    state::ObjectDictionaryArray.find("ContrainerView_WaitView")->setHidden(false);
    press(main.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    EXPECT_TRUE(state::ObjectDictionaryArray.find("ContrainerView_WaitView")->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([] { return state::ToolbarFlag == ""; }, 2000));
    EXPECT_FALSE(find<QTimer>("TimerCnt")->isActive()) << "no countdown runs for a port given up";
}

// The program's other windows, each opened as its menu item opens it.
struct OtherWindow {
    const char* name;
    std::function<QWidget*(ProgramKeys&)> open;
};

std::vector<OtherWindow> otherWindows() {
    auto opened = [](const char* item, auto* type) {
        return [item, type](ProgramKeys& t) -> QWidget* {
            t.find<QAction>(item)->trigger();
            return t.find<std::remove_pointer_t<decltype(type)>>();
        };
    };
    return {
        {"Live Monitor", opened("livemonitor", static_cast<monitor::LiveMonitorWindow*>(nullptr))},
        {"Packet Log", opened("packetlog", static_cast<monitor::PacketLogWindow*>(nullptr))},
        {"Snapshots", opened("snapshots", static_cast<app::SnapshotsWindow*>(nullptr))},
        {"Converter", opened("stringstableconverter", static_cast<tools::MultiLangConverter*>(nullptr))},
        {"Header Browser", opened("headerbrowser", static_cast<tools::FileListView*>(nullptr))},
        {"Check-up", opened("checkup", static_cast<checkup_ui::CheckupWindow*>(nullptr))},
        {"Doctor", opened("diagnose", static_cast<doctor_ui::DoctorWindow*>(nullptr))},
    };
}

TEST_F(ProgramKeys, EscapeAndCtrlWCloseEachWindowAndCtrlQQuitsFromEach) {
    const std::pair<const char*, QKeySequence> closers[] = {{"Esc", QKeySequence(Qt::Key_Escape)},
                                                            {"Ctrl+W", QKeySequence(Qt::CTRL | Qt::Key_W)}};
    for (const auto& window : otherWindows()) {
        for (const auto& [keyName, keys] : closers) {
            SCOPED_TRACE(std::string(window.name) + " " + keyName);
            start();
            QWidget* opened = window.open(*this);
            ASSERT_NE(opened, nullptr);
            bringToFront(opened);
            const QPointer<QWidget> shown(opened);  // some windows go when closed
            press(opened, keys);
            EXPECT_TRUE(!shown || !shown->isVisible());
            EXPECT_TRUE(main->isVisible());
            EXPECT_FALSE(main->quitSequence().ending());
        }
        SCOPED_TRACE(std::string(window.name) + " Ctrl+Q");
        start();
        QWidget* shown = window.open(*this);
        bringToFront(shown);
        press(shown, QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCoreApplication::processEvents();
        EXPECT_TRUE(main->quitSequence().ending());
        takeUpTheQuit();
    }
}

TEST_F(ProgramKeys, UndoAndRedoActOnTheWindowInFront) {
    servoRead(kServo);
    find<QAction>("snapshots")->trigger();
    auto* snapshots = find<app::SnapshotsWindow>();
    snapshots->takeSnapshot();
    app::SnapshotContext& context = *main->savedData().existingContext();
    ASSERT_EQ(context.snapshots().size(), 1u);
    const QKeySequence undo(Qt::CTRL | Qt::Key_Z), redo(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);

    // In a window that holds no snapshots they are not touched.
    for (const auto& window : otherWindows()) {
        if (std::string(window.name) == "Snapshots") continue;
        SCOPED_TRACE(window.name);
        QWidget* shown = window.open(*this);
        bringToFront(shown);
        press(shown, undo);
        EXPECT_EQ(context.snapshots().size(), 1u);
        shown->close();
    }
    bringToFront(snapshots);
    snapshots->findChild<QTableView*>()->setFocus();  // not the name field, which undoes its own typing
    press(snapshots, undo);
    EXPECT_EQ(context.snapshots().size(), 0u) << "the Snapshots window undoes its own";
    press(snapshots, redo);
    EXPECT_EQ(context.snapshots().size(), 1u);
    bringToFront(main.get());
    find<QWidget>("read")->setFocus();
    press(main.get(), undo);
    EXPECT_EQ(context.snapshots().size(), 0u) << "the main window's Edit menu acts on the snapshots";
}

TEST_F(ProgramKeys, TabGoesThroughTheEditorInTheOrderOfItsLayout) {
    state::ToolbarFlag = "MotorInitOK";  // the fields are enabled once a servo is found
    ASSERT_TRUE(QTest::qWaitFor([] { return state::ToolbarFlag == ""; }, 2000));
    const std::vector<std::string> expected = {
        "sID_value",     "ACK_value",      "AlarmLED_value", "Torque_value",  "MaxTemp_value",
        "MinVolt_value", "MaxVolt_value",  "MaxLoad_value",  "Kp_value",      "Ki_value",
        "Kd_value",      "OverTemp_value", "OverVolt_value", "OverLoad_value", "CalibrationAngle_value",
        "read",          "detail_set",     "angle",          "relax",         "capture",
        "motor_set",     "TXcmd",          "RXcmd"};
    find<QWidget>("sID_value")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        visited.push_back(focused->objectName().toStdString());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);

    // A command label reached by Tab runs on Space and on Return, as on a click.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        auto* read = find<QWidget>("read");
        read->setFocus(Qt::TabFocusReason);
        const std::size_t before = port->written.size();
        QTest::keyClick(read, key);
        ASSERT_EQ(framesSince(before).size(), 1u);
        EXPECT_EQ(framesSince(before).front()[2], 0x91) << "a read of item 1";
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
