// The servo menu commands only place their request word, and only while the state
// word is empty; the refresh cycle takes the request up at its next tick.

#include <QAction>
#include <QTest>

#include "app/windows_ctrl.h"
#include "editor_fixture.h"

namespace kestrel::widget_tests {
namespace {

// Fires the servo menu's actions and follows the shared word state::ToolbarFlag, which carries a
// request from the menu to the editor's refresh cycle. choose() triggers an action, which writes
// the word; a cycle, run directly through editor->update() or awaited in the event loop, takes it
// up and, for reboot or reset, sets the confirmation text and empties the word. The actions belong
// to the window, so SetUp must build it before a test calls choose().
class MenuCommandsTest : public EditorTest {
public:
    void SetUp() override {
        EditorTest::SetUp();
        window = std::make_unique<app::WindowsCtrl>(delegate);
        state::ToolbarFlag = "";  // as launch leaves it
    }
    void TearDown() override {
        window.reset();
        EditorTest::TearDown();
    }
    void choose(const char* item) {
        auto* action = window->findChild<QAction*>(item);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> window;
};

TEST_F(MenuCommandsTest, EachCommandRequestsItsWord) {
    const std::pair<const char*, const char*> commands[] = {
        {"rebootservo", "RebootServo"}, {"resetservo", "ResetServo"}, {"detectionmotor", "DetectionMotro"}};
    for (const auto& [item, word] : commands) {
        // No cycle runs between the passes, so without this the word from the previous pass would
        // block the next command.
        state::ToolbarFlag = "";
        choose(item);
        EXPECT_EQ(state::ToolbarFlag, word) << item;
    }
}

TEST_F(MenuCommandsTest, ACommandBeforeTheTickIsDropped) {
    auto content = std::make_shared<platform::fakes::InMemoryView>();
    state::ObjectDictionaryArray.add("_MsgContent", content);
    state::CanUseKestrel = "true";
    choose("rebootservo");
    // The word still holds "RebootServo" here, so this request is not queued.
    choose("resetservo");
    EXPECT_EQ(state::ToolbarFlag, "RebootServo");
    editor->update();
    EXPECT_EQ(content->text(), "reboot");
    EXPECT_FALSE(child("ContrainerView_MsgView")->isHidden());
    EXPECT_EQ(state::ToolbarFlag, "");
}

TEST_F(MenuCommandsTest, TheCycleTakesTheFirstCommandUpAndTheNextAfterIt) {
    auto content = std::make_shared<platform::fakes::InMemoryView>();
    state::ObjectDictionaryArray.add("_MsgContent", content);
    state::CanUseKestrel = "true";
    choose("rebootservo");
    choose("resetservo");  // before the tick: dropped
    ASSERT_TRUE(QTest::qWaitFor([] { return state::ToolbarFlag == ""; }, 5000));
    EXPECT_EQ(content->text(), "reboot");
    // A request that had been kept would turn the text to "reset" during this wait.
    QTest::qWait(30);
    EXPECT_EQ(content->text(), "reboot") << "the dropped command came back";

    choose("resetservo");  // after the tick: taken up
    ASSERT_TRUE(QTest::qWaitFor([] { return state::ToolbarFlag == ""; }, 5000));
    EXPECT_EQ(content->text(), "reset");
}

TEST_F(MenuCommandsTest, DetectWithoutAPortShowsTheFrameAndWritesNothing) {
    choose("detectionmotor");
    editor->update();
    // The bytes are shown in hex without leading zeros, so 0x04 reads as "4".
    EXPECT_EQ(state::ObjectDictionaryArray.find("TXcmd")->text(), "TX: ff 4 90 fe");
    EXPECT_EQ(app::appdelegate->serialPort(), nullptr);
}

}  // namespace
}  // namespace kestrel::widget_tests
