// Setting snapshots as the user meets them: the Snapshots window from the Servo
// menu, Take, Rename, Delete with Edit > Undo and Redo, Export and Import, Load into
// fields, File > Save with the title's unsaved mark, and closing the main window.

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/snapshot_context.h"
#include "app/snapshot_fields.h"
#include "app/snapshots_window.h"
#include "app/windows_ctrl.h"
#include "editor/setting_validation.h"
#include "saved_data_fixture.h"

namespace kestrel::widget_tests {
namespace {

namespace fs = std::filesystem;

class SnapshotsTest : public SavedDataTest {
public:
    void SetUp() override {
        SavedDataTest::SetUp();
        main = std::make_unique<app::WindowsCtrl>(delegate);
        main->setFilePanels(panels);
    }
    void TearDown() override {
        main.reset();
        app::setSettingEntryCheck(nullptr);
        SavedDataTest::TearDown();
    }

    void choose(const char* name) {
        auto* action = main->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    app::SnapshotsWindow* openWindow() {
        main->findChild<QAction*>("snapshots")->trigger();
        return main->findChild<app::SnapshotsWindow*>();
    }
    app::SnapshotContext& context() { return *main->savedData().existingContext(); }
    std::vector<std::string> names() {
        std::vector<std::string> list;
        for (const auto& snapshot : context().snapshots()) list.push_back(snapshot.name);
        return list;
    }
    void rename(app::SnapshotsWindow& window, std::size_t row, const QString& name) {
        window.selectRows({row});
        auto* field = window.findChild<QLineEdit*>("nameField");
        field->setText(name);
        field->setModified(true);
        window.findChild<QPushButton*>("renameButton")->click();
    }

    app::AppDelegate delegate;
    std::shared_ptr<platform::fakes::ScriptedFilePanels> panels = std::make_shared<platform::fakes::ScriptedFilePanels>();
    std::unique_ptr<app::WindowsCtrl> main;
};

TEST_F(SnapshotsTest, TakeRenameDeleteUndoAndRedo) {
    auto* window = openWindow();
    ASSERT_NE(window, nullptr);
    auto* table = window->findChild<QTableWidget*>("snapshotTable");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(main->isWindowModified());

    std::array<int, 15> other = kServo;
    other[0] = 9;
    using Names = std::vector<std::string>;
    const struct {
        const char* step;
        std::function<void()> act;
        Names names;
        bool modified;
    } steps[] = {
        {"take", [&] { servoRead(kServo); window->takeSnapshot(); }, {"snapshot_default_name 3"}, true},
        {"take another servo", [&] { servoRead(other); window->takeSnapshot(); }, {"snapshot_default_name 3", "snapshot_default_name 9"}, true},
        {"rename the first", [&] { rename(*window, 0, "Left wrist"); }, {"Left wrist", "snapshot_default_name 9"}, true},
        {"save", [&] { choose("save"); }, {"Left wrist", "snapshot_default_name 9"}, false},
        {"delete the second", [&] { window->selectRows({1}); window->deleteSelected(); }, {"Left wrist"}, true},
        {"undo the delete", [&] { choose("undo"); }, {"Left wrist", "snapshot_default_name 9"}, false},
        {"undo the rename", [&] { choose("undo"); }, {"snapshot_default_name 3", "snapshot_default_name 9"}, true},
        {"redo the rename", [&] { choose("redo"); }, {"Left wrist", "snapshot_default_name 9"}, false},
        {"delete both", [&] { window->selectRows({0, 1}); window->deleteSelected(); }, {}, true},
        {"undo both", [&] { choose("undo"); }, {"Left wrist", "snapshot_default_name 9"}, false},
    };
    for (const auto& step : steps) {
        step.act();
        std::vector<std::string> shown = names();
        for (auto& name : shown) name = name.substr(0, name.find(" 20"));  // the time taken follows
        EXPECT_EQ(shown, step.names) << step.step;
        EXPECT_EQ(table->rowCount(), static_cast<int>(step.names.size())) << step.step;
        EXPECT_EQ(main->isWindowModified(), step.modified) << step.step;
        EXPECT_EQ(context().hasChanges(), step.modified) << step.step;
    }
    EXPECT_EQ(context().snapshots()[1].servoId, 9);
    EXPECT_EQ(context().snapshots()[1].settings[0], 9);
    EXPECT_EQ(context().snapshots()[0].setting(15), -5);
    EXPECT_TRUE(main->windowTitle().contains("[*]"));
    EXPECT_TRUE(services.alerts->shown.empty());
}

TEST_F(SnapshotsTest, TakingIsRefusedUntilAServoHasBeenRead) {
    auto* window = openWindow();
    window->takeSnapshot();
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].message, "snapshot_no_servo_read");

    // A value the editor would refuse is not kept either.
    std::array<int, 15> hot = kServo;
    hot[4] = 254;  // maximum temperature, 0~253
    servoRead(hot);
    window->takeSnapshot();
    ASSERT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_EQ(services.alerts->shown[1].message, "snapshot_value_outside");
    EXPECT_EQ(services.alerts->shown[1].informative, "max_tempertaure: 254 (0~253)");
    EXPECT_TRUE(context().snapshots().empty());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(SnapshotsTest, ExportThenImportGivesTheSameSnapshotsAndABadFileImportsNothing) {
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    rename(*window, 0, QString::fromUtf8("Gripper \"\xe4\xbc\xba\" & <b>"));
    window->takeSnapshot();
    const auto taken = context().snapshots();

    // The ending is added when the name has none.
    const std::string file = (fs::path(home.path().toStdString()) / "my snapshots%20#1.json").string();
    panels->choose(file.substr(0, file.size() - 5));
    window->selectRows({});
    window->exportSnapshots();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(panels->requests.back().kind, "save");
    // The panel never asked about the name with the ending added: Kestrel asks.
    const std::string exported = contents(file);
    window->selectRows({0});
    panels->choose(file.substr(0, file.size() - 5));
    services.alerts->answers = {platform::kAlertSecondButton};
    window->exportSnapshots();
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].message, "snapshot_replace_question");
    EXPECT_EQ(contents(file), exported) << "Cancel keeps the file";
    services.alerts->shown.clear();
    window->selectRows({0, 1});
    window->deleteSelected();
    panels->choose(file);
    window->importSnapshots();
    EXPECT_EQ(panels->requests.back().allowedTypes, std::vector<std::string>{"json"});
    EXPECT_EQ(context().snapshots(), taken);
    choose("undo");
    EXPECT_TRUE(context().snapshots().empty()) << "an import is undone as one change";
    EXPECT_TRUE(services.alerts->shown.empty());

    const int undoSteps = context().undoManager()->count();
    std::string text = contents(file);
    text.replace(text.find("\"8\": 300"), 8, "\"8\": 600");
    write(file, text);
    panels->choose(file);
    window->importSnapshots();
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].message, "snapshot_import_failed");
    EXPECT_NE(services.alerts->shown[0].informative.find("snapshots[0].settings.\"8\": 600 is outside 0~512"),
              std::string::npos)
        << services.alerts->shown[0].informative;
    EXPECT_TRUE(context().snapshots().empty());
    EXPECT_EQ(context().undoManager()->count(), undoSteps);

    write(file, "{\"format\": \"kestrel-snapshots\",\n \"version\": 1,\n \"snapshots\": [,]}");
    panels->choose(file);
    window->importSnapshots();
    ASSERT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_NE(services.alerts->shown[1].informative.find("line 3, column"), std::string::npos)
        << services.alerts->shown[1].informative;
    EXPECT_TRUE(context().snapshots().empty());
}

TEST_F(SnapshotsTest, LoadIntoFieldsEntersEachValueAsTypedAndShowsWhatDiffers) {
    std::vector<std::string> checked;
    app::setSettingEntryCheck([&](const std::string& identifier, platform::View& field) {
        checked.push_back(identifier);
        editor::settingEntered(identifier, field);
    });
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    // The servo changes afterwards; the snapshot keeps the old values.
    std::array<int, 15> changed = kServo;
    changed[4] = 60;   // maximum temperature
    changed[14] = 7;   // calibration angle
    changed[3] = 0;    // torque policy
    servoRead(changed);

    window->selectRows({0});
    window->loadSelectedIntoFields();
    for (int item = 1; item <= 15; ++item) {
        EXPECT_EQ(field(item), std::to_string(kServo[static_cast<std::size_t>(item - 1)])) << item;
    }
    EXPECT_EQ(checked, (std::vector<std::string>{"sid", "maxtemp", "minvolt", "maxvolt", "maxload", "kp", "ki", "kd",
                                                 "overtemp", "overvolt", "overload", "calangle"}));
    EXPECT_TRUE(services.log->contains("text.tag=maxtemp"));
    const std::string status = window->statusText();
    EXPECT_NE(status.find("torque_policy: 0 \u2192 1"), std::string::npos) << status;
    EXPECT_NE(status.find("max_tempertaure: 60 \u2192 70"), std::string::npos) << status;
    EXPECT_NE(status.find("calibration_angle: 7 \u2192 -5"), std::string::npos) << status;
    EXPECT_EQ(status.find("kp:"), std::string::npos) << status;
    EXPECT_TRUE(services.alerts->shown.empty());
    EXPECT_EQ(context().undoManager()->count(), 1) << "loading into the fields changes no snapshot";
}

TEST_F(SnapshotsTest, APendingNameIsCommittedBySaveAndABadOneStopsTheQuit) {
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    auto* field = window->findChild<QLineEdit*>("nameField");
    field->setText("Typed, not applied");
    field->setModified(true);
    choose("save");
    EXPECT_EQ(names(), std::vector<std::string>{"Typed, not applied"});
    EXPECT_FALSE(context().hasChanges());

    field->setText("");
    field->setModified(true);
    choose("save");
    EXPECT_TRUE(services.log->contains("AppDelegate:saveAction: unable to commit editing before saving"));
    EXPECT_EQ(main->savedData().applicationShouldTerminate(), app::SavedData::TerminateReply::TerminateCancel);
    EXPECT_TRUE(services.log->contains(
        "AppDelegate:applicationShouldTerminate: unable to commit editing to terminate"));
}

TEST_F(SnapshotsTest, ClosingTheMainWindowWithUnsavedSnapshotsRunsTheQuitCheck) {
    // Before the store is used, and with nothing to save, closing ends at once.
    EXPECT_TRUE(main->windowShouldClose());
    auto* window = openWindow();
    EXPECT_TRUE(main->windowShouldClose());
    EXPECT_TRUE(services.alerts->shown.empty());

    // Unsaved, and the save fails: the quit question; Cancel keeps the window open.
    servoRead(kServo);
    window->takeSnapshot();
    fs::remove_all(dataFolder());
    write(dataFolder(), "in the way");
    services.alerts->answers = {platform::kAlertFirstButton, platform::kAlertSecondButton};
    EXPECT_FALSE(main->windowShouldClose());
    ASSERT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_EQ(services.alerts->shown[1].message, "Could not save changes while quitting. Quit anyway?");

    // Unsaved, and the save works: saved on the way out, nothing asked.
    fs::remove(dataFolder());
    fs::create_directories(dataFolder());
    EXPECT_TRUE(main->windowShouldClose());
    EXPECT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(storeFile()));
}

}  // namespace
}  // namespace kestrel::widget_tests
