// The refresh cycle: each state word is acted on once, at the next tick; the
// connection countdown and its time-out; the confirmation or error alert; the wait
// alert; ticks skipped while the main thread is busy; and a cycle that sleeps while
// nothing is pending and is woken by whatever writes a request.

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>

#include <fmt/format.h>

#include "editor_fixture.h"
#include "platform/main_thread_gate.h"
#include "protocol/function.h"
#include "protocol/parameter_map.h"
#include "support/holding_process.h"

namespace kestrel::widget_tests {
namespace {

using platform::fakes::InMemoryView;

// Entry i belongs to the setting field under protocol::kSettingFieldKeys[i], so the two lists must
// keep the same order and length. The tests load no texts for these keys and expect the key itself
// as the tool tip, which is why the spelling has to match the program's letter for letter.
const char* const kToolTipKeys[15] = {
    "ToolTip_sid",          "ToolTip_ack_policy",   "ToolTip_alarm_led_policy", "ToolTip_torque_policy",
    "ToolTip_max_tempertaure", "ToolTip_min_voltage", "ToolTip_max_voltage",    "ToolTip_max_load",
    "ToolTip_kp",           "ToolTip_ki",           "ToolTip_kd",               "ToolTip_over_temperature",
    "ToolTip_over_voltage", "ToolTip_over_load",    "ToolTip_calibration_angle",
};

// The embedded dialogs' entries, as the dialogs make them.
class RefreshTest : public EditorTest {
public:
    // The base SetUp resets the program state and builds the editor, so the dialog entries and the
    // empty state word have to come after it. The close button starts hidden so that a test can
    // see the time-out reveal it.
    void SetUp() override {
        EditorTest::SetUp();
        state::ObjectDictionaryArray.add("_MsgContent", msgContent);
        state::ObjectDictionaryArray.add("WaitContent", waitContent);
        closeButton->setHidden(true);
        state::ObjectDictionaryArray.add("CloseButtonView", closeButton);
        state::ToolbarFlag = "";
    }

    // Returns the views in tag order, the first match for each tag. The break leaves only the
    // inner loop, so the search goes on with the next tag. A tag that no widget carries just makes
    // the list shorter, which callers notice by its size.
    std::vector<QWidget*> taggedViews() const {
        std::vector<QWidget*> views;
        for (int tag = 100; tag <= 104; ++tag) {
            for (QWidget* w : editor->findChildren<QWidget*>()) {
                if (w->property("tag").isValid() && w->property("tag").toInt() == tag) {
                    views.push_back(w);
                    break;
                }
            }
        }
        return views;
    }

    // Checks both groups that open and close together: the five tagged views and the fifteen
    // setting fields. A disabled setting field must also have lost its tool tip, not only its
    // enabled state.
    void expectServoViews(bool enabled) {
        const auto tagged = taggedViews();
        // A failed ASSERT here returns from this helper only; the calling test carries on with its
        // next line.
        ASSERT_EQ(tagged.size(), 5u);
        for (QWidget* view : tagged) EXPECT_EQ(view->isEnabled(), enabled) << view->objectName().toStdString();
        for (int i = 0; i < 15; ++i) {
            const auto* view = state::ObjectDictionaryArray.find(protocol::kSettingFieldKeys[i]);
            EXPECT_EQ(view->isEnabled(), enabled) << protocol::kSettingFieldKeys[i];
            EXPECT_EQ(view->toolTip(), enabled ? kToolTipKeys[i] : "") << protocol::kSettingFieldKeys[i];
        }
    }

    // The fixture shares these views with the dictionary, so a test can read directly what the
    // editor wrote through the dictionary entry.
    std::shared_ptr<InMemoryView> msgContent = std::make_shared<InMemoryView>();
    std::shared_ptr<InMemoryView> waitContent = std::make_shared<InMemoryView>("Serial_port_start_initialization");
    std::shared_ptr<InMemoryView> closeButton = std::make_shared<InMemoryView>();
};

// One row sets the shared state, runs a single tick and checks the outcome.
struct StateWordCase {
    const char* name;
    state::OptionalText word;
    // nullopt stands for a value that was never set, which differs from an empty text: the error
    // alert logs it as "(null)".
    state::OptionalText canUse;
    const char* returnText;
    // A word that is acted on becomes empty. One that is not recognised stays as it was, so
    // "rebootservo" is still there after the tick.
    state::OptionalText wordAfter;  // the state word after the tick
    // The table is built before any fixture exists, so the check receives the running test as an
    // argument instead of capturing it.
    std::function<void(RefreshTest&)> expect;
};

class StateWordTest : public RefreshTest, public ::testing::WithParamInterface<StateWordCase> {};

// The alert is the path taken when CanUseKestrel is not "true"; its value is what ends up in the
// log, "fail" or "(null)". The confirmation container must stay hidden. The only button is titled
// Confirm, yet its answer is logged as OK.
void expectErrorAlert(RefreshTest& t, const char* logged) {
    EXPECT_TRUE(t.child("ContrainerView_MsgView")->isHidden());
    ASSERT_EQ(t.services.alerts->shown.size(), 1u);
    const auto& alert = t.services.alerts->shown[0];
    EXPECT_EQ(alert.message, "Error");
    EXPECT_EQ(alert.informative, "Not_connect");
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"Confirm"});
    EXPECT_TRUE(t.services.log->contains(logged));
    EXPECT_TRUE(t.services.log->contains("OK"));
}

// Reboot and reset appear with and without a usable servo because CanUseKestrel decides between
// confirmation and error alert. The position rows take their number from returnSTR: "512" is shown
// as it is, while "x12" does not start with a digit and gives 0. The last three rows must cause no
// action, and the empty and unset words must not log anything either.
const StateWordCase kStateWords[] = {
    {"RebootConfirms", "RebootServo", "true", "", "",
     [](RefreshTest& t) {
         EXPECT_FALSE(t.child("ContrainerView_MsgView")->isHidden());
         EXPECT_EQ(t.msgContent->text(), "reboot");
         EXPECT_TRUE(t.services.alerts->shown.empty());
     }},
    {"ResetConfirms", "ResetServo", "true", "", "",
     [](RefreshTest& t) {
         EXPECT_FALSE(t.child("ContrainerView_MsgView")->isHidden());
         EXPECT_EQ(t.msgContent->text(), "reset");
     }},
    {"RebootWithoutServo", "RebootServo", "fail", "", "", [](RefreshTest& t) { expectErrorAlert(t, "fail"); }},
    {"ResetBeforeAnyInitReply", "ResetServo", std::nullopt, "", "",
     [](RefreshTest& t) { expectErrorAlert(t, "(null)"); }},
    {"InitSerialPortStartsTheCountdown", "InitSerialPort", std::nullopt, "", "",
     [](RefreshTest& t) {
         EXPECT_TRUE(t.editor->TimerCnt->isActive());
         EXPECT_EQ(t.editor->TimerCnt->interval(), 1000);
         // Thirty steps of 1000 ms give the controller about thirty seconds to answer.
         EXPECT_EQ(t.editor->cnt, 30);
     }},
    {"MotorInitOkEnablesAndExplains", "MotorInitOK", "true", "", "",
     [](RefreshTest& t) {
         t.expectServoViews(true);
         EXPECT_FALSE(t.editor->TimerCnt->isActive());
     }},
    {"MotorInitFailDisablesAndClears", "MotorInitFail", "fail", "", "",
     [](RefreshTest& t) {
         t.expectServoViews(false);
         EXPECT_FALSE(t.editor->TimerCnt->isActive());
     }},
    {"DetectionSendsInit", "DetectionMotro", std::nullopt, "", "",
     [](RefreshTest& t) { EXPECT_EQ(t.text("TXcmd"), "TX: ff 4 90 fe"); }},
    {"UpdateMotorValueShowsThePosition", "UpdateMotorValue", "true", "512", "",
     [](RefreshTest& t) { EXPECT_EQ(t.text("angle"), "512"); }},
    {"UpdateMotorValueWithoutNumberShowsZero", "UpdateMotorValue", "true", "x12", "",
     [](RefreshTest& t) { EXPECT_EQ(t.text("angle"), "0"); }},
    {"OtherLetterCaseIsIdle", "rebootservo", "true", "", "rebootservo",
     [](RefreshTest& t) { EXPECT_TRUE(t.child("ContrainerView_MsgView")->isHidden()); }},
    {"EmptyIsIdle", "", "true", "", "", [](RefreshTest& t) { EXPECT_TRUE(t.services.log->lines.empty()); }},
    {"NeverSetIsIdle", std::nullopt, "true", "", std::nullopt,
     [](RefreshTest& t) { EXPECT_TRUE(t.services.log->lines.empty()); }},
};

TEST_P(StateWordTest, ActsOnceAtTheNextTick) {
    const auto& c = GetParam();
    state::CanUseKestrel = c.canUse;
    state::returnSTR = c.returnText;
    state::ToolbarFlag = c.word;
    // Building the editor may have logged something, and the idle rows require an empty log, so it
    // is cleared just before the tick.
    services.log->lines.clear();
    // Calling update() directly runs exactly one tick, with no event loop or timing involved.
    editor->update();
    EXPECT_EQ(state::ToolbarFlag, c.wordAfter);
    c.expect(*this);
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Words, StateWordTest, ::testing::ValuesIn(kStateWords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefreshTest, StartsWithTheServoViewsDisabled) {
    expectServoViews(false);
    for (QWidget* view : taggedViews()) EXPECT_TRUE(view->inherits("QLineEdit"));
}

TEST_F(RefreshTest, ErrorAlertAnswersAreLogged) {
    services.alerts->answers = {platform::kAlertSecondButton};
    editor->CreateMSGview("fail");
    EXPECT_TRUE(services.log->contains("Cancel"));
    EXPECT_FALSE(services.log->contains("OK"));
}

TEST_F(RefreshTest, CountdownTimesOutAtTheThirtiethStep) {
    state::ToolbarFlag = "InitSerialPort";
    editor->update();
    // The count starts at 30, so these 29 calls bring it from 29 down to 1; the timer must still
    // run and the close button stay hidden.
    for (int step = 29; step >= 1; --step) {
        editor->ConnectTimeout();
        ASSERT_EQ(editor->cnt, step);
    }
    EXPECT_TRUE(editor->TimerCnt->isActive());
    EXPECT_TRUE(closeButton->isHidden());

    editor->ConnectTimeout();
    // The zero can only be seen in the log, because the same step sets cnt back to 30 for the next
    // connection.
    EXPECT_EQ(services.log->lines.back(), "cnt=0");
    EXPECT_TRUE(services.log->contains("cnt=29"));
    EXPECT_FALSE(editor->TimerCnt->isActive());
    EXPECT_FALSE(closeButton->isHidden());
    EXPECT_EQ(waitContent->text(), "Please_check_device_is_ready");
    EXPECT_EQ(state::ObjectDictionaryArray.find("ConnectStatus")->text(), "Not_connect");
    EXPECT_EQ(editor->cnt, 30);
    EXPECT_EQ(state::ToolbarFlag, "");
}

// The countdown runs out while another program has the chosen port open without a
// lock (a terminal program, `exec 3<>PORT`): its reads may take the controller's
// replies, so the wait dialog says so and names it.
TEST_F(RefreshTest, ATimeOutNamesAnotherProgramThatHasThePortOpen) {
    // A pseudo-terminal plays the serial device. O_NOCTTY keeps it from becoming the test's
    // controlling terminal, and O_CLOEXEC keeps the master end from being passed on to a program
    // started by exec.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    // Both calls return 0 on success, so the combined value is 0 only if both succeeded.
    ASSERT_EQ(::grantpt(master) | ::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    // The first placeholder takes the device path, the second the program with its process id.
    services.strings->entries["Port_open_in_another_program"] = "%@ is open in %@.";
    state::SelectSerial = std::make_shared<platform::fakes::FakeSerialPort>("usb-board", device);
    {
        support::HoldingProcess terminal("minicom", device, support::HoldingProcess::Hold::Open);
        state::ToolbarFlag = "InitSerialPort";
        editor->update();
        for (int step = 0; step < 30; ++step) editor->ConnectTimeout();
        const std::string said = waitContent->text();
        // rfind with position 0 can match only at the start, so this checks the beginning of the
        // text and leaves open what follows it.
        EXPECT_EQ(said.rfind(fmt::format("Please_check_device_is_ready {} is open in minicom (pid {}).", device,
                                         terminal.pid()),
                             0),
                  0u)
            << said;
    }
    ::close(master);
}

TEST_F(RefreshTest, SecondInitSerialPortRestartsWithOneTimer) {
    state::ToolbarFlag = "InitSerialPort";
    editor->update();
    editor->ConnectTimeout();
    editor->ConnectTimeout();
    ASSERT_EQ(editor->cnt, 28);
    state::ToolbarFlag = "InitSerialPort";
    editor->update();
    EXPECT_EQ(editor->cnt, 30);
    EXPECT_TRUE(editor->TimerCnt->isActive());
    // A restart that added a timer instead of reusing the countdown would make this three, and the
    // count would then fall twice as fast.
    EXPECT_EQ(editor->findChildren<QTimer*>().size(), 2);  // the refresh timer and the countdown
}

TEST_F(RefreshTest, CountdownStepsComeFromItsTimer) {
    state::ToolbarFlag = "InitSerialPort";
    editor->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return services.log->contains("cnt=29"); }, 5000));
}

TEST_F(RefreshTest, TimersSkipTicksWhileTheMainThreadIsBusy) {
    state::ToolbarFlag = "InitSerialPort";
    editor->update();
    // With 20 ms steps, around ten would fall due during the 200 ms wait below, so an unchanged
    // count shows that they were skipped.
    editor->TimerCnt->setInterval(20);
    {
        // qWait keeps the event loop turning, so the timers can still fire; only the busy scope
        // holds their work back. The request must survive the wait and be taken up once the scope
        // ends.
        platform::MainThreadGate::BusyScope modal;
        state::ToolbarFlag = "DetectionMotro";
        QTest::qWait(200);
        EXPECT_EQ(state::ToolbarFlag, "DetectionMotro");
        EXPECT_EQ(editor->cnt, 30);
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return state::ToolbarFlag == ""; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->cnt < 30; }, 5000));
}

// The port goes away between the detection reply and the next tick: the tick that
// comes after the removal leaves the fields closed.
TEST_F(RefreshTest, APortRemovedBeforeTheTickLeavesTheFieldsClosed) {
    auto port = attachPort();
    services.ports->ports = {port};
    app::AppDelegate delegate;  // the application's delegate: the decoder, hot-plug notices
    delegate.applicationDidFinishLaunching();
    state::CancelConnectFlag = "";  // as the port settings dialog leaves it
    // The second byte is the frame's length, 5 bytes, and the fourth the number of servos found.
    // No event loop runs in between, so the resulting word is still pending at the next line.
    port->receive({0xFF, 0x05, 0x90, 0x01, 0xFE});  // one servo found
    ASSERT_EQ(state::ToolbarFlag, "MotorInitOK");

    services.ports->unplug({port});
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].informative, "Serial Port Was Removed From PC.");
    // The pending MotorInitOK would normally enable the fields, so this tick shows that the
    // removal prevails over it.
    editor->update();
    expectServoViews(false);
    for (const char* key : protocol::kSettingFieldKeys) {
        EXPECT_EQ(state::ObjectDictionaryArray.find(key)->text(), "") << key;
    }
    EXPECT_EQ(state::ToolbarFlag, "");
}

TEST_F(RefreshTest, WaitAlertUsesItsOwnTexts) {
    services.alerts->answers = {platform::kAlertFirstButton, platform::kAlertSecondButton};
    editor->actIndicatorBegin();
    editor->actIndicatorBegin();
    ASSERT_EQ(services.alerts->shown.size(), 2u);
    EXPECT_EQ(services.alerts->shown[0].message, "Please Wait...");
    EXPECT_EQ(services.alerts->shown[0].informative, "");
    EXPECT_EQ(services.alerts->shown[0].buttons, std::vector<std::string>{"Cancel"});
    const auto& lines = services.log->lines;
    // The log follows which button was answered, not its title: the first answer gives OK although
    // the only button reads Cancel.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"OK", "Cancel"}));
}

// Counts the timer events that reach one timer: each is a tick it ran.
class TickCounter : public QObject {
public:
    explicit TickCounter(QTimer* timer) { timer->installEventFilter(this); }
    // Returning false passes the event on to the timer; returning true would swallow the tick
    // being counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++ticks;
        return false;
    }
    int ticks = 0;
};

class SleepingRefreshTest : public RefreshTest {
public:
    void SetUp() override {
        RefreshTest::SetUp();
        timer = editor->findChild<QTimer*>("refreshTimer");
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use the
        // timer without checking it again.
        ASSERT_NE(timer, nullptr);
        // The tick at start has looked at the state word; from here on nothing is pending.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000)) << "the refresh cycle never sleeps";
    }
    QTimer* timer = nullptr;
};

TEST_F(SleepingRefreshTest, AnIdleEditorRunsNoTick) {
    TickCounter counter(timer);
    // A cycle still ticking every 10 ms would run about 200 times in this wait.
    QTest::qWait(2000);
    EXPECT_EQ(counter.ticks, 0);
}

// Each writer of a request wakes the cycle: the word is taken up by one tick, at the
// next turn of the event loop (the program is awake already), before the 10 ms its
// timer allows at most; the cycle sleeps again after it.
struct RequestWriter {
    const char* name;
    std::function<void()> write;
    std::function<void(RefreshTest&)> expectTakenUp;
};

// GoogleTest finds this by its name and uses it to print the parameter; otherwise it would dump
// the struct's raw bytes.
void PrintTo(const RequestWriter& writer, std::ostream* out) { *out << writer.name; }

// A record holds one decimal text per byte, so "255" is 0xFF and "144" is 0x90.
protocol::ReplyRecord reply(std::initializer_list<const char*> bytes) { return {bytes.begin(), bytes.end()}; }

const RequestWriter kRequestWriters[] = {
    {"MenuCommand", [] { app::appdelegate->DetectionMotro(); },
     [](RefreshTest& t) { EXPECT_EQ(t.text("TXcmd"), "TX: ff 4 90 fe"); }},
    {"PositionReply",
     [] {
         protocol::Function decoder;
         // The bytes "2" and "0" give 2 x 256 + 0 = 512. The position text is stored only after
         // the decoder returns, which is early enough because the tick waits for the event loop.
         // The decoder itself is gone by then, so the request has to live in the shared state.
         state::returnSTR = decoder.returnErrorCode(reply({"255", "6", "151", "2", "0", "254"}));
     },
     [](RefreshTest& t) { EXPECT_EQ(t.text("angle"), "512"); }},
    {"InitReplyWithOneServo",
     [] {
         protocol::Function decoder;
         decoder.returnErrorCode(reply({"255", "5", "144", "1", "254"}));
     },
     [](RefreshTest& t) { t.expectServoViews(true); }},
};

class RequestWriterTest : public SleepingRefreshTest, public ::testing::WithParamInterface<RequestWriter> {};

TEST_P(RequestWriterTest, WakesTheCycleForOneTick) {
    TickCounter counter(timer);
    GetParam().write();
    ASSERT_TRUE(timer->isActive());
    EXPECT_LE(timer->remainingTime(), 10);
    EXPECT_NE(state::ToolbarFlag, "") << "taken up at the tick, not by the writer";
    // A single pass over the waiting events must be enough, with no waiting for the timer's
    // interval.
    QCoreApplication::processEvents();
    EXPECT_EQ(state::ToolbarFlag, "") << "not taken up at the next turn of the event loop";
    GetParam().expectTakenUp(*this);
    EXPECT_FALSE(timer->isActive()) << "asleep again";
    QTest::qWait(30);
    // The counter sees only the timer's own events, while the tick that took up the word came
    // through the event loop ahead of them. Zero is therefore the right count; a timer left
    // running would have fired within the 30 ms.
    EXPECT_EQ(counter.ticks, 0) << "a second tick ran";
}

INSTANTIATE_TEST_SUITE_P(Writers, RequestWriterTest, ::testing::ValuesIn(kRequestWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::widget_tests
