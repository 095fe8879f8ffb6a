// Building the editor: the registry, the hidden dialog containers, the start-up texts
// and tables, the knob reference, the key-list log entry and the refresh timer.

#include <QTest>
#include <QTimer>

#include "editor/window_coordinates.h"
#include "editor_fixture.h"
#include "platform/fakes/fakes.h"
#include "protocol/function.h"

namespace kestrel::widget_tests {
namespace {

using platform::fakes::InMemoryView;

// Checks what building an editor leaves behind, much of it in program-wide state: the view
// registry, the start-up texts, the last-read table, the controller and the log. EditorTest
// supplies a finished editor, so most tests only inspect the result, while some build another one
// to see how it treats state that already exists. The list here is the expected registry order; it
// is compared as a whole, so an added, missing or moved view fails.
const std::vector<std::string> kEditorEntries = {
    "TXcmd",          "RXcmd",          "NoticeMSGview",     "errormsg",          "ConnectStatus",
    "ContainerView_MsgView", "ContrainerView_WaitView", "sID_value", "ACK_value", "AlarmLED_value",
    "Torque_value",   "MaxTemp_value",  "MinVolt_value",     "MaxVolt_value",     "MaxLoad_value",
    "Kp_value",       "Ki_value",       "Kd_value",          "OverTemp_value",    "OverVolt_value",
    "OverLoad_value", "CalibrationAngle_value", "StatusError_value", "StatusDetail_value",
    "PresentVolt_value", "PresentTemp_value", "PresentLoad_value",
};

TEST_F(EditorTest, RegistersItsTwentySevenViewsInTableOrder) {
    EXPECT_EQ(state::ObjectDictionaryArray.keys(), kEditorEntries);
    // Each entry reaches the editor's own view of that name.
    state::ObjectDictionaryArray.find("MaxLoad_value")->setText("300");
    EXPECT_EQ(text("MaxLoad_value"), "300");
    // The registry and the widget spell this name differently, ContainerView and ContrainerView,
    // and each lookup needs its own spelling.
    EXPECT_EQ(state::ObjectDictionaryArray.find("ContainerView_MsgView")->isHidden(),
              child("ContrainerView_MsgView")->isHidden());
}

TEST_F(EditorTest, KeepsEntriesThatTheEmbeddedDialogsMadeFirst) {
    // The fixture's editor goes and the state is reset first; otherwise its 27 entries would stand
    // ahead of the three added below.
    editor.reset();
    app::resetProgramState();
    auto content = std::make_shared<InMemoryView>("dialog text");
    state::ObjectDictionaryArray.add("_MsgContent", content);
    state::ObjectDictionaryArray.add("WaitContent", std::make_shared<InMemoryView>());
    state::ObjectDictionaryArray.add("CloseButtonView", std::make_shared<InMemoryView>());

    editor = std::make_unique<editor::ViewController>();

    auto keys = state::ObjectDictionaryArray.keys();
    // Three entries made beforehand and 27 from the editor. ASSERT, because the iterator
    // arithmetic below needs at least three.
    ASSERT_EQ(keys.size(), 30u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
              (std::vector<std::string>{"_MsgContent", "WaitContent", "CloseButtonView"}));
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 3, keys.end()), kEditorEntries);
    // The same address, so the editor left the existing entry in place and did not put its own
    // there.
    EXPECT_EQ(state::ObjectDictionaryArray.find("_MsgContent"), content.get());
}

TEST_F(EditorTest, StartsWithHiddenDialogsAndTheStartUpTexts) {
    EXPECT_TRUE(child("ContrainerView_MsgView")->isHidden());
    EXPECT_TRUE(child("ContrainerView_WaitView")->isHidden());
    EXPECT_EQ(state::ObjectDictionaryArray.find("errormsg")->text(), "Please_choose_COM_Port_and_Connect_to_device");
    EXPECT_EQ(state::ObjectDictionaryArray.find("ConnectStatus")->text(), "Not_connect");
    EXPECT_EQ(state::limitFlag, "");
    EXPECT_EQ(editor->TextMouseFlag, "");
    EXPECT_EQ(editor->str, "");
    EXPECT_EQ(editor->cmdcnt, 1);
    EXPECT_EQ(editor->cnt, 30);
    EXPECT_EQ(state::ErrorMsgShowToMegView, (std::map<std::string, std::string>{{"Detail", ""}, {"Error", ""}}));
}

TEST_F(EditorTest, CreatesTheControllerThatOwnsThePortAndItsOwnCommandObject) {
    ASSERT_NE(app::appdelegate, nullptr);
    ASSERT_NE(editor->FunctionCMD(), nullptr);
    EXPECT_NE(editor->FunctionCMD(), protocol::FunctionCMD);
    // A second editor replaces the controller.
    const auto first = app::appdelegate;
    editor::ViewController second;
    EXPECT_NE(app::appdelegate, first);
}

TEST_F(EditorTest, LastReadTableHoldsTheFieldTextsOfTheMoment) {
    // Comparing whole maps checks the keys too, so a field too many or too few fails as well as a
    // text that is not empty.
    const std::map<std::string, std::string> empty = {
        {"sID", ""},    {"maxTemp", ""}, {"minVolt", ""},  {"maxVolt", ""},  {"maxLoad", ""},  {"kp", ""},
        {"ki", ""},     {"kd", ""},      {"overTemp", ""}, {"overVolt", ""}, {"overLoad", ""}, {"calibrationAngle", ""},
    };
    EXPECT_EQ(state::textFieldValue, empty);
    // A copy of the text, not a reference to the field.
    child<QLineEdit>("MaxTemp_value")->setText("70");
    EXPECT_EQ(state::textFieldValue.at("maxTemp"), "");
}

TEST_F(EditorTest, KnobReferenceIsTheDialCentreLessHalfTheKnob) {
    // The knob is 22 square, so half of it is 11, and the values 806 and 528 put the dial's centre
    // at (817, 539). The y differs from the 593 of the knob's frame origin below, so one cannot
    // stand in for the other.
    EXPECT_EQ(editor->MotorPointX, 806);
    EXPECT_EQ(editor->MotorPointY, 528);
    // The layout puts the knob's frame origin at (806, 593) in window coordinates.
    EXPECT_EQ(editor::frameOrigin(QRectF(child("MotorPoint")->geometry())), QPointF(806, 593));
    EXPECT_EQ(child("MotorPoint")->size(), QSize(22, 22));
}

TEST_F(EditorTest, LogsTheKeyListOnceWithEveryHelpEntry) {
    const auto& lines = services.log->lines;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    const auto entry = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.rfind("\nInitServo=", 0) == 0; });
    ASSERT_NE(entry, lines.end());
    // The two checks cover both forms of entry: a list stands in brackets with one quoted item to
    // a line, a single text stands bare after the equals sign.
    EXPECT_NE(entry->find("\nACK=(\n    \"Only STAT command reply\",\n"), std::string::npos);
    EXPECT_NE(entry->find("\nCalibrationAngle=This value shows present supplying current. The value is 200 times the "
                          "actual current.\n"),
              std::string::npos);
    EXPECT_EQ(entry->back(), '\n');

    // With no keys the entry is a single line break.
    state::Key.clear();
    // Emptied so that what the first editor logged cannot satisfy the check below.
    services.log->lines.clear();
    editor::ViewController second;
    EXPECT_TRUE(services.log->contains("\n"));
}

TEST_F(EditorTest, RefreshTimerTicksEveryTenMilliseconds) {
    auto* timer = editor->findChild<QTimer*>("refreshTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10);
    // An active timer with the right interval does not yet show that its ticks do anything. The
    // flag has to be cleared from the event loop while qWaitFor runs it; 5000 ms is only the upper
    // bound, as the wait ends once the flag is empty.
    state::ToolbarFlag = "DetectionMotro";
    EXPECT_TRUE(QTest::qWaitFor([] { return state::ToolbarFlag == ""; }, 5000));
}

}  // namespace
}  // namespace kestrel::widget_tests
