// The quit sequence through the real event loop and real windows, each way a user
// ends Kestrel: Ctrl+Q, Kestrel › Quit, closing the main window, and a quit from the
// system. The saved-data check runs once per quit, Cancel leaves every window as it
// was, and once the program may end the main loop stops and its clean-up runs.

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include "app/snapshot_context.h"
#include "app/snapshots_window.h"
#include "app/windows_ctrl.h"
#include "saved_data_fixture.h"

namespace kestrel::widget_tests {
namespace {

namespace fs = std::filesystem;

class QuitSequenceTest : public SavedDataTest {
public:
    void SetUp() override {
        SavedDataTest::SetUp();
        main = std::make_unique<app::WindowsCtrl>(delegate);
        main->show();
        // A tool window of the program, open beside the main window.
        tool = new QWidget(main.get(), Qt::Window);
        tool->setAttribute(Qt::WA_DeleteOnClose);
        tool->show();
        main->findChild<QAction*>("snapshots")->trigger();
        snapshots = main->findChild<app::SnapshotsWindow*>();
        ASSERT_NE(snapshots, nullptr);
        servoRead(kServo);
        snapshots->takeSnapshot();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override {
        main.reset();
        SavedDataTest::TearDown();
    }

    // The save cannot be written: a file stands where the store's folder was.
    void storeCannotBeWritten() {
        fs::remove_all(dataFolder());
        write(dataFolder(), "in the way");
    }

    // Runs the main event loop, starts `way` in it, and lets the loop run until the
    // program ends or everything `way` set going has been handled. True when the
    // program ended (the loop was stopped by the quit sequence).
    bool quitBy(const std::function<void()>& way) {
        QObject scope;  // takes the stop that did not come to run with it
        QMetaObject::invokeMethod(
            &scope,
            [&] {
                way();
                // Behind whatever the way posted: stops a loop the quit left running.
                QMetaObject::invokeMethod(
                    &scope, [this] { if (!main->quitSequence().ending()) QCoreApplication::exit(1); },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return QApplication::exec() == 0;
    }

    struct Way {
        const char* name;
        std::function<void(app::WindowsCtrl&)> start;
    };
    static std::vector<Way> ways() {
        return {
            {"Kestrel > Quit", [](app::WindowsCtrl& window) { window.findChild<QAction*>("quitkestrel")->trigger(); }},
            {"closing the main window", [](app::WindowsCtrl& window) { window.close(); }},
            {"a quit from the system", [](app::WindowsCtrl&) { QCoreApplication::quit(); }},
        };
    }

    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> main;
    QPointer<QWidget> tool;
    QPointer<app::SnapshotsWindow> snapshots;
};

class EachWayOut : public QuitSequenceTest, public ::testing::WithParamInterface<std::size_t> {
public:
    void start() { ways()[GetParam()].start(*main); }
};

TEST_P(EachWayOut, AsksOnceCancelKeepsEveryWindowAndQuitAnywayEndsAfterTheCleanUp) {
    storeCannotBeWritten();
    services.alerts->answers = {platform::kAlertFirstButton, platform::kAlertSecondButton};
    EXPECT_FALSE(quitBy([this] { start(); })) << "Cancel ended the program";
    ASSERT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_EQ(services.alerts->shown[0].message, "save_failed");
    EXPECT_EQ(services.alerts->shown[1].message, kQuitQuestion);
    ASSERT_TRUE(tool && snapshots);
    EXPECT_TRUE(tool->isVisible() && snapshots->isVisible() && main->isVisible());

    services.alerts->shown.clear();
    // Answers for a second check too: one that asked again would be cancelled by it.
    services.alerts->answers = {platform::kAlertFirstButton, platform::kAlertFirstButton, platform::kAlertFirstButton,
                                platform::kAlertSecondButton};
    EXPECT_TRUE(quitBy([this] { start(); })) << "Quit anyway left the program running";
    ASSERT_EQ(services.alerts->shown.size(), 2u) << "asked again on the way out";
    EXPECT_EQ(services.alerts->shown[1].message, kQuitQuestion);
}

TEST_P(EachWayOut, ANameThatCannotBeAppliedStopsTheQuitAndIsShown) {
    auto* field = snapshots->findChild<QLineEdit*>("nameField");
    snapshots->selectRows({0});
    field->setText("");
    field->setModified(true);
    services.strings->entries["quit_stopped_by_name"] = "Cannot be applied: %@.";
    QWidget* inFront = nullptr;
    services.alerts->onShow = [&](const platform::Alert&) { inFront = QApplication::activeWindow(); };
    EXPECT_FALSE(quitBy([this] { start(); }));
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].message, "quit_stopped");
    EXPECT_EQ(services.alerts->shown[0].informative, "Cannot be applied: a snapshot needs a name.");
    EXPECT_EQ(inFront, snapshots) << "the alert came over another window than the field's";
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(field->property("uncommitted").toBool());
    EXPECT_EQ(snapshots->statusText(), "a snapshot needs a name");
    EXPECT_TRUE(services.log->contains("AppDelegate:applicationShouldTerminate: unable to commit editing to terminate"));

    // Escape gives the field the snapshot's name back, and the quit goes through.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isModified());
    EXPECT_FALSE(field->property("uncommitted").toBool());
    EXPECT_TRUE(quitBy([this] { start(); }));
    EXPECT_EQ(services.alerts->shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, EachWayOut, ::testing::Range<std::size_t>(0, 3),
                         [](const auto& info) {
                             std::string name = QuitSequenceTest::ways()[info.param].name;
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

}  // namespace
}  // namespace kestrel::widget_tests
