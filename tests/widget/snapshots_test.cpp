// Setting snapshots as the user meets them: the Snapshots window from the Servo
// menu, Take, Rename, Delete with Edit > Undo and Redo, Export and Import, Load into
// fields, File > Save with the title's unsaved mark, and closing the main window.

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include "app/snapshot_context.h"
#include "app/snapshot_fields.h"
#include "app/snapshots_window.h"
#include "app/windows_ctrl.h"
#include "editor/setting_validation.h"
#include "saved_data_fixture.h"

namespace kestrel::widget_tests {
namespace {

namespace fs = std::filesystem;

// Drives the real main window and its Snapshots window through menu actions, buttons and direct
// calls, against the scripted file panels and recorded alerts. The tests share one path: a servo
// read supplies the values, a take turns them into a snapshot in the context, and the table,
// status line, unsaved marks and undo stack are checked against that context. The window has to be
// opened before the context is touched, and a servo has to be read before a take is accepted.
// Alerts pile up in one list over a test, so later checks index past the earlier ones.
class SnapshotsTest : public SavedDataTest {
public:
    void SetUp() override {
        // The base fixture goes first, so that its services and folders stand before the main
        // window is built on them.
        SavedDataTest::SetUp();
        main = std::make_unique<app::WindowsCtrl>(delegate);
        main->setFilePanels(panels);
    }
    void TearDown() override {
        // The main window goes before the base fixture takes its services down. The entry check is
        // a global hook that may hold references to a test's locals, so it is cleared here and
        // can't reach the next test.
        main.reset();
        app::setSettingEntryCheck(nullptr);
        SavedDataTest::TearDown();
    }

    // The assertions in here only leave this helper, not the calling test: a missing or disabled
    // action is recorded as a failure under its name, and the test carries on.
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
    // Dereferences the context without a check, so a test opens the Snapshots window first.
    app::SnapshotContext& context() { return *main->savedData().existingContext(); }
    std::vector<std::string> names() {
        std::vector<std::string> list;
        for (const auto& snapshot : context().snapshots()) list.push_back(snapshot.name);
        return list;
    }
    // Goes through the name field and the Rename button as a user would, so a refused name raises
    // the window's alert. The row is selected first because the name applies to the selection.
    void rename(app::SnapshotsWindow& window, std::size_t row, const QString& name) {
        window.selectRows({row});
        auto* field = window.findChild<QLineEdit*>("nameField");
        field->setText(name);
        // QLineEdit::setText clears the modified flag, so it is set by hand to make the text count
        // as typed.
        field->setModified(true);
        window.findChild<QPushButton*>("renameButton")->click();
    }

    app::AppDelegate delegate;
    std::shared_ptr<platform::fakes::ScriptedFilePanels> panels = std::make_shared<platform::fakes::ScriptedFilePanels>();
    std::unique_ptr<app::WindowsCtrl> main;
};

TEST_F(SnapshotsTest, TakeRenameDeleteUndoAndRedo) {
    services.strings->entries["snapshot_column_taken"] = "Taken";  // narrower than a time
    auto* window = openWindow();
    ASSERT_NE(window, nullptr);
    auto* table = window->findChild<QAbstractItemView*>("snapshotTable");
    auto* saveButton = window->findChild<QPushButton*>("saveButton");
    auto* hint = window->findChild<QLabel*>("emptyHint");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(saveButton, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(main->isWindowModified());
    EXPECT_TRUE(window->windowTitle().contains("[*]"));
    // The test strings hold no entry for this key, so the key itself is shown; the statuses below
    // are keys for the same reason.
    EXPECT_EQ(hint->text(), "snapshot_empty_hint");
    // isVisibleTo asks whether the label would show if the window did, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_TRUE(hint->isVisibleTo(window)) << "the empty list says how a snapshot is taken";
    EXPECT_FALSE(saveButton->isEnabled());

    std::array<int, 15> other = kServo;
    // The first of the fifteen values is the servo's ID, so this second servo is number 9.
    other[0] = 9;
    using Names = std::vector<std::string>;
    // Each step's status line describes that step (for a take, up to the time taken);
    // the window's own unsaved mark and Save button follow the store as the main window's do.
    const struct {
        const char* step;
        std::function<void()> act;
        Names names;
        // Unsaved is measured against the last save, not by whether anything was done. After the
        // save, undoing the delete gives false because the list is back at the saved state;
        // undoing the rename as well goes behind that state and gives true, and redoing it gives
        // false again.
        bool modified;
        std::string status;
    } steps[] = {
        {"take", [&] { servoRead(kServo); window->takeSnapshot(); }, {"snapshot_default_name 3"}, true, "snapshot_taken snapshot_default_name 3 20"},
        {"take another servo", [&] { servoRead(other); window->takeSnapshot(); }, {"snapshot_default_name 3", "snapshot_default_name 9"}, true, "snapshot_taken snapshot_default_name 9 20"},
        {"rename the first", [&] { rename(*window, 0, "Left wrist"); }, {"Left wrist", "snapshot_default_name 9"}, true, "snapshot_renamed Left wrist"},
        {"save with the window's button", [&] { saveButton->click(); }, {"Left wrist", "snapshot_default_name 9"}, false, "snapshot_renamed Left wrist"},
        {"delete the second", [&] { window->selectRows({1}); window->deleteSelected(); }, {"Left wrist"}, true, "snapshot_deleted 1"},
        {"undo the delete", [&] { choose("undo"); }, {"Left wrist", "snapshot_default_name 9"}, false, "snapshot_undone snapshot_delete"},
        {"undo the rename", [&] { choose("undo"); }, {"snapshot_default_name 3", "snapshot_default_name 9"}, true, "snapshot_undone snapshot_rename"},
        {"redo the rename", [&] { choose("redo"); }, {"Left wrist", "snapshot_default_name 9"}, false, "snapshot_redone snapshot_rename"},
        {"delete both", [&] { window->selectRows({0, 1}); window->deleteSelected(); }, {}, true, "snapshot_deleted 2"},
        {"undo both", [&] { choose("undo"); }, {"Left wrist", "snapshot_default_name 9"}, false, "snapshot_undone snapshot_delete"},
        {"redo both", [&] { choose("redo"); }, {}, true, "snapshot_redone snapshot_delete"},
    };
    for (const auto& step : steps) {
        step.act();
        std::vector<std::string> shown = names();
        // Default names end in the time, whose year starts with 20: "snapshot_default_name 3
        // 20..." is cut to "snapshot_default_name 3". "Left wrist" has no such part, so find gives
        // npos and substr keeps it whole.
        for (auto& name : shown) name = name.substr(0, name.find(" 20"));  // the time taken follows
        EXPECT_EQ(shown, step.names) << step.step;
        EXPECT_EQ(table->model()->rowCount(), static_cast<int>(step.names.size())) << step.step;
        EXPECT_EQ(main->isWindowModified(), step.modified) << step.step;
        EXPECT_EQ(window->isWindowModified(), step.modified) << step.step;
        EXPECT_EQ(saveButton->isEnabled(), step.modified) << step.step;
        EXPECT_EQ(context().hasChanges(), step.modified) << step.step;
        EXPECT_EQ(hint->isVisibleTo(window), step.names.empty()) << step.step;
        EXPECT_TRUE(window->statusText().starts_with(step.status)) << step.step << ": " << window->statusText();
    }
    // The last step left the list empty; this brings both rows back for the checks that follow.
    choose("undo");
    // The time taken shows whole, however the rows came.
    auto* view = static_cast<QTableView*>(table);
    EXPECT_GE(view->horizontalHeader()->sectionSize(1), table->sizeHintForColumn(1));
    EXPECT_EQ(context().snapshots()[1].servoId, 9);
    EXPECT_EQ(context().snapshots()[1].settings[0], 9);
    // setting() counts from 1 as the editor's items do, while settings[] counts from 0:
    // setting(15) is settings[14], the calibration angle.
    EXPECT_EQ(context().snapshots()[0].setting(15), -5);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "Left wrist");
    EXPECT_EQ(table->model()->index(1, 2).data().toString(), "9");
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
    // One above the top of the range, so the limit itself is tested. The servo has been read this
    // time, which leaves the value as the only reason to refuse.
    hot[4] = 254;  // maximum temperature, 0~253
    servoRead(hot);
    window->takeSnapshot();
    ASSERT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_EQ(services.alerts->shown[1].message, "snapshot_value_outside");
    // The alert gives the setting, the value and the allowed range, so the user can tell which
    // field is at fault.
    EXPECT_EQ(services.alerts->shown[1].informative, "max_tempertaure: 254 (0~253)");
    EXPECT_TRUE(context().snapshots().empty());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(SnapshotsTest, ExportThenImportGivesTheSameSnapshotsAndABadFileImportsNothing) {
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    // Quotes need escaping in JSON, the ampersand and the tag would be altered by rich text, and
    // one character is outside ASCII; the name has to come back unchanged through all of it.
    rename(*window, 0, QString::fromUtf8("Gripper \"\xe4\xbc\xba\" & <b>"));
    window->takeSnapshot();
    // A copy, as the list itself is emptied further down before the import is compared with it.
    const auto taken = context().snapshots();

    // The ending is added when the name has none.
    const std::string file = (fs::path(home.path().toStdString()) / "my snapshots%20#1.json").string();
    // Dropping five characters takes off ".json", so the panel returns a name without the ending.
    panels->choose(file.substr(0, file.size() - 5));
    // With no row selected the whole list is exported: the import below gives back both snapshots
    // from this file.
    window->selectRows({});
    window->exportSnapshots();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(panels->requests.back().kind, "save");
    // The panel never asked about the name with the ending added: Kestrel asks.
    const std::string exported = contents(file);
    // Only one row is selected now, so an export that went ahead would write different contents
    // and the comparison below would notice.
    window->selectRows({0});
    panels->choose(file.substr(0, file.size() - 5));
    services.alerts->answers = {platform::kAlertSecondButton};
    window->exportSnapshots();
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].message, "snapshot_replace_question");
    EXPECT_EQ(contents(file), exported) << "Cancel keeps the file";
    services.alerts->shown.clear();
    // Emptying the list first means that no imported name is in use, so none gets numbered and the
    // result can equal the copy exactly.
    window->selectRows({0, 1});
    window->deleteSelected();
    panels->choose(file);
    window->importSnapshots();
    EXPECT_EQ(panels->requests.back().allowedTypes, std::vector<std::string>{"json"});
    EXPECT_EQ(context().snapshots(), taken);
    choose("undo");
    EXPECT_TRUE(context().snapshots().empty()) << "an import is undone as one change";
    EXPECT_TRUE(services.alerts->shown.empty());

    // Both failed imports are measured against this state: the list stays empty, and the refused
    // value adds no undo step.
    const int undoSteps = context().undoManager()->count();
    std::string text = contents(file);
    // The replaced text is eight characters long, and find stops at the first match, so only the
    // first snapshot goes out of range (600 against 0~512). The second stays valid, and still it
    // isn't imported.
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

// Rows apart are taken out run by run; Undo puts each back in its own place.
TEST_F(SnapshotsTest, DeletingRowsApartAndUndoingPutsEachBackInItsPlace) {
    // Opening the window brings the context into being; the snapshots are then put straight into
    // it, with no servo read.
    ASSERT_NE(openWindow(), nullptr);
    const std::vector<std::string> five = {"A", "B", "C", "D", "E"};
    for (const auto& name : five) context().take(snapshotNamed(name));
    // The rows are given out of order on purpose. Rows 0, 2 and 3 are A, C and D, two separate
    // runs, which leaves B and E; a single undo has to restore both runs.
    ASSERT_TRUE(context().remove({3, 0, 2}));
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "E"}));
    context().undoManager()->undo();
    EXPECT_EQ(names(), five);
    context().undoManager()->redo();
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "E"}));
}

TEST_F(SnapshotsTest, NoTwoSnapshotsShareAName) {
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    window->takeSnapshot();
    ASSERT_EQ(context().snapshots().size(), 2u);
    // Default names carry the servo's ID and the time, so two quick takes of one servo would
    // otherwise come out alike.
    EXPECT_NE(names()[0], names()[1]) << "two takes in the same second";
    rename(*window, 0, "Arm");
    rename(*window, 1, "Wrist");
    ASSERT_EQ(names(), (std::vector<std::string>{"Arm", "Wrist"}));
    const int undoSteps = context().undoManager()->count();

    // A name another snapshot has is refused with the reason, whichever way it is applied.
    auto* field = window->findChild<QLineEdit*>("nameField");
    rename(*window, 1, "Arm");
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].message, "snapshot_bad_name");
    EXPECT_EQ(services.alerts->shown[0].informative, "snapshot_name_in_use");
    // Row 1 is still selected, so this is a pending rename of Wrist to a name already in use, this
    // time applied by File > Save. Here the reason goes to the status line and no further alert
    // appears, as the alert count below confirms.
    field->setText("Arm");
    field->setModified(true);
    choose("save");
    EXPECT_EQ(window->statusText(), "snapshot_name_in_use");
    EXPECT_TRUE(services.log->contains("AppDelegate:saveAction: unable to commit editing before saving"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Arm", "Wrist"}));
    EXPECT_EQ(context().undoManager()->count(), undoSteps);
    // The context refuses the duplicate by itself, so the rule holds for callers that don't go
    // through the window.
    EXPECT_FALSE(context().rename(1, "Arm"));

    // A snapshot keeps its own name.
    rename(*window, 0, "Arm");
    EXPECT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"Arm", "Wrist"}));
}

TEST_F(SnapshotsTest, ImportedSnapshotsWhoseNamesAreInUseAreNumbered) {
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    const std::string longest(protocol::kMaxSnapshotNameLength, 'L');
    rename(*window, 0, "Arm");
    window->takeSnapshot();
    rename(*window, 1, QString::fromStdString(longest));
    const int undoSteps = context().undoManager()->count();

    // The file's own free names stay as they are; the others are numbered.
    std::vector<protocol::SettingsSnapshot> file = {context().snapshots()[0], context().snapshots()[0],
                                                    context().snapshots()[0], context().snapshots()[1]};
    // The file now holds Arm, Arm (2), Arm and the longest name, while the list has Arm and the
    // longest name. The first Arm skips (2), which the file itself uses, and becomes Arm (3); the
    // other becomes Arm (4).
    file[1].name = "Arm (2)";
    const std::string path = (fs::path(home.path().toStdString()) / "in use.json").string();
    write(path, protocol::exportSnapshotsJson(file));
    panels->choose(path);
    window->importSnapshots();
    // The suffix " (2)" takes four characters, so the name loses its last four to stay within the
    // allowed length.
    const std::string numberedLongest = longest.substr(0, longest.size() - 4) + " (2)";
    EXPECT_EQ(names(), (std::vector<std::string>{"Arm", longest, "Arm (3)", "Arm (2)", "Arm (4)", numberedLongest}));
    for (const auto& snapshot : context().snapshots()) EXPECT_FALSE(protocol::snapshotProblem(snapshot)) << snapshot.name;
    // Four came in and three were renamed; only Arm (2) kept its name.
    EXPECT_EQ(window->statusText(), "snapshot_imported 4. snapshot_imported_renamed 3");
    EXPECT_EQ(window->selectedRows(), (std::vector<std::size_t>{2, 3, 4, 5}));
    EXPECT_TRUE(services.alerts->shown.empty());
    choose("undo");
    EXPECT_EQ(names(), (std::vector<std::string>{"Arm", longest}));
    // QUndoStack::count includes undone commands until a new one is pushed, so the whole import
    // shows as one extra step even after the undo.
    EXPECT_EQ(context().undoManager()->count(), undoSteps + 1);
}

TEST_F(SnapshotsTest, ImportingThousandsOfSnapshotsIsOneChangeOfTheListAndTheSelection) {
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    std::vector<protocol::SettingsSnapshot> file(3000, context().snapshots()[0]);
    // Distinct names that aren't in the list yet, so nothing is numbered and the status line has
    // no renamed part.
    for (std::size_t i = 0; i < file.size(); ++i) file[i].name = "Imported " + std::to_string(i);
    const std::string path = (fs::path(home.path().toStdString()) / "many.json").string();
    write(path, protocol::exportSnapshotsJson(file));

    auto* table = window->findChild<QAbstractItemView*>("snapshotTable");
    // The spies are attached after the take, so they count only what the import, the undo and the
    // redo cause. A signal for each row would show here as thousands.
    QSignalSpy selectionChanges(table->selectionModel(), &QItemSelectionModel::selectionChanged);
    QSignalSpy inserts(table->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(table->model(), &QAbstractItemModel::rowsRemoved);
    panels->choose(path);
    window->importSnapshots();
    EXPECT_LE(selectionChanges.count(), 1);
    EXPECT_EQ(inserts.count(), 1);
    const auto selected = window->selectedRows();
    ASSERT_EQ(selected.size(), file.size());
    // Row 0 is the snapshot taken earlier, so the 3000 imported ones fill rows 1 to 3000 and the
    // last of them is "Imported 2999".
    EXPECT_EQ(selected.front(), 1u);
    EXPECT_EQ(selected.back(), file.size());
    EXPECT_EQ(table->model()->index(3000, 0).data().toString(), "Imported 2999");
    EXPECT_EQ(window->statusText(), "snapshot_imported 3000");

    choose("undo");
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(table->model()->rowCount(), 1);
    choose("redo");
    EXPECT_EQ(inserts.count(), 2);
    EXPECT_EQ(table->model()->rowCount(), 3001);
    // The limit covers the whole test: at most one selection change each for the import, the undo
    // and the redo.
    EXPECT_LE(selectionChanges.count(), 3);
}

TEST_F(SnapshotsTest, LoadIntoFieldsEntersEachValueAsTypedAndShowsWhatDiffers) {
    std::vector<std::string> checked;
    // Records the identifier and then hands over to the editor's own check, so the fields still
    // behave as they do when a user types.
    app::setSettingEntryCheck([&](const std::string& identifier, platform::View& field) {
        checked.push_back(identifier);
        editor::settingEntered(identifier, field);
    });
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    // The servo changes afterwards; the snapshot keeps the old values.
    std::array<int, 15> changed = kServo;
    // These three values differ from the snapshot, so they are the ones the status line has to
    // name, with the present value before the arrow and the snapshot's after it.
    changed[4] = 60;   // maximum temperature
    changed[14] = 7;   // calibration angle
    changed[3] = 0;    // torque policy
    servoRead(changed);

    window->selectRows({0});
    window->loadSelectedIntoFields();
    // Items count from 1 and the array from 0, hence the minus one.
    for (int item = 1; item <= 15; ++item) {
        EXPECT_EQ(field(item), std::to_string(kServo[static_cast<std::size_t>(item - 1)])) << item;
    }
    // Twelve of the fifteen settings pass through the entry check, in this order; the torque
    // policy is loaded too but doesn't appear here.
    EXPECT_EQ(checked, (std::vector<std::string>{"sid", "maxtemp", "minvolt", "maxvolt", "maxload", "kp", "ki", "kd",
                                                 "overtemp", "overvolt", "overload", "calangle"}));
    EXPECT_TRUE(services.log->contains("text.tag=maxtemp"));
    const std::string status = window->statusText();
    EXPECT_NE(status.find("torque_policy: 0 \u2192 1"), std::string::npos) << status;
    EXPECT_NE(status.find("max_tempertaure: 60 \u2192 70"), std::string::npos) << status;
    EXPECT_NE(status.find("calibration_angle: 7 \u2192 -5"), std::string::npos) << status;
    // kp is the same in the servo and the snapshot, so it is left out of the status.
    EXPECT_EQ(status.find("kp:"), std::string::npos) << status;
    EXPECT_TRUE(services.alerts->shown.empty());
    // The one step is the take.
    EXPECT_EQ(context().undoManager()->count(), 1) << "loading into the fields changes no snapshot";
}

TEST_F(SnapshotsTest, APendingNameIsCommittedBySaveAndABadOneStopsTheQuit) {
    auto* window = openWindow();
    servoRead(kServo);
    window->takeSnapshot();
    auto* field = window->findChild<QLineEdit*>("nameField");
    // The Rename button isn't pressed: the text is still pending when Save is chosen, and Save has
    // to commit it before writing.
    field->setText("Typed, not applied");
    field->setModified(true);
    choose("save");
    EXPECT_EQ(names(), std::vector<std::string>{"Typed, not applied"});
    EXPECT_FALSE(context().hasChanges());

    // An empty name can't be committed. Nothing else is unsaved at this point, yet quitting is
    // still cancelled, so the pending edit is checked whether or not the store has changes.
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
    // A plain file takes the place of the data folder, so the store can't be written inside it and
    // the save fails.
    fs::remove_all(dataFolder());
    write(dataFolder(), "in the way");
    // Answers are used in order: the first closes the alert about the failed save, the second is
    // Cancel to the quit question.
    services.alerts->answers = {platform::kAlertFirstButton, platform::kAlertSecondButton};
    EXPECT_FALSE(main->windowShouldClose());
    ASSERT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_EQ(services.alerts->shown[1].message, "Could not save changes while quitting. Quit anyway?");

    // Unsaved, and the save works: saved on the way out, nothing asked.
    fs::remove(dataFolder());
    fs::create_directories(dataFolder());
    EXPECT_TRUE(main->windowShouldClose());
    // Still the two alerts from the failed attempt.
    EXPECT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(storeFile()));
}

}  // namespace
}  // namespace kestrel::widget_tests
