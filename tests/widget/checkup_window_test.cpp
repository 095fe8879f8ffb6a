// The check-up on the program's own link, against the simulator's MCU on a fake port
// with a stepped clock: the run from start to end beside the live monitor's poller,
// when it may start, cancelling, missed replies, a port that goes away; then the
// window's report: saved, opened again, and a bad file refused.

#include <gtest/gtest.h>

#include <QFile>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>


#include "axis_ticks.h"
#include "checkup_ui/checkup_driver.h"
#include "checkup_ui/checkup_plot.h"
#include "checkup_ui/checkup_window.h"
#include "checkup_ui/plan_form.h"
#include "checkup_ui/thresholds_form.h"
#include "checkup_ui/verdict_table.h"
#include "monitor/poller.h"
#include "protocol/mcu_contract.h"
#include "support/mcu_on_the_link.h"

namespace kestrel::testing {
namespace {

using checkup_ui::CheckupDriver;
using checkup_ui::EndReason;
using checkup_ui::StartRefusal;
namespace cmd = protocol::command;

bool isMove(const Bytes& frame) { return frame.size() >= 3 && frame[2] == cmd::SetPosition; }
bool isSettingsRead(const Bytes& frame) { return frame == Bytes{0xFF, 0x05, 0x91, 0x01, 0xFE}; }

class CheckupOnTheLink : public McuOnTheLink {
protected:
    CheckupOnTheLink() : McuOnTheLink(100) {}

    void SetUp() override {
        McuOnTheLink::SetUp();
        mcuClock = [this] { return now; };
        app::addLinkObserver(&poller);
        plan.low = 400;
        plan.high = 600;
        plan.steps = 3;
        plan.holdSeconds = 0.3;
        plan.liveInterval = 0.2;
    }
    void TearDown() override {
        app::removeLinkObserver(&poller);
        McuOnTheLink::TearDown();
    }

    // The replies arrive; the editor takes the state word up as its refresh would.
    void deliverReplies() {
        McuOnTheLink::deliverReplies([] { state::ToolbarFlag = ""; });
    }
    // One beat of the main loop: the replies, then the monitor's and the driver's timers.
    void step(double seconds = 0.01) {
        now += seconds;
        deliverReplies();
        if (polling) poller.tick();
        driver.tick();
        deliverReplies();
    }
    void runUntil(const std::function<bool()>& done, double limit = 30) {
        const double end = now + limit;
        while (!done() && now < end) step();
        ASSERT_TRUE(done()) << "not reached within " << limit << " s";
    }
    StartRefusal start() { return driver.start(plan, std::chrono::sys_seconds{std::chrono::hours(500'000)}); }
    const checkup::CheckupRecord& record() const { return driver.sequence()->record(); }

    double now = 100;
    monitor::LineConditions outside{.servoFound = true};
    monitor::Poller poller{[this] { return now; }, [this] {
                               auto line = outside;
                               line.lineHeld = held;
                               return line;
                           }};
    bool held = false;
    bool polling = true;
    CheckupDriver driver{[this] { return now; }, [this] { return poller.conditions(); },
                         [this](bool on) { held = on; }};
    checkup::CheckupPlan plan;
};

TEST_F(CheckupOnTheLink, RunsToTheEndWithTheMonitorsPollsHeldOff) {
    step();
    ASSERT_EQ(poller.pollsAnswered(), 1u) << "the monitor polls before the check-up";
    sent.clear();
    ASSERT_EQ(start(), StartRefusal::None);
    EXPECT_TRUE(held);
    const auto pollsBefore = poller.pollsSent();
    runUntil([&] { return !driver.running(); });

    EXPECT_EQ(driver.endReason(), EndReason::Completed);
    EXPECT_EQ(record().outcome, checkup::Outcome::Completed);
    EXPECT_EQ(poller.pollsSent(), pollsBefore) << "no poll went during the run";
    EXPECT_FALSE(held);
    ASSERT_TRUE(record().settings);
    EXPECT_EQ((*record().settings)[protocol::item::MaxLoad - 1], sim::ServoModel::factoryValue(protocol::item::MaxLoad));
    EXPECT_EQ(record().steps.size(), 3u);
    for (const auto& s : record().steps) EXPECT_TRUE(s.settled) << "step to " << s.target;
    EXPECT_EQ(record().missed, 0);
    ASSERT_TRUE(record().after);
    // Every move went inside the plan's range, and the servo stands at the last one.
    std::vector<int> moves;
    for (const auto& frame : sent) {
        if (isMove(frame)) moves.push_back(frame[3] * 256 + frame[4]);
    }
    EXPECT_EQ(moves, (std::vector<int>{400, 500, 600}));
    EXPECT_NEAR(servo.position(now), 600, plan.settleBand);
    EXPECT_EQ(text("PresentLoad_value"), std::to_string(record().after->load)) << "the editor's fields update too";

    step(0.5);
    EXPECT_GT(poller.pollsSent(), pollsBefore) << "the monitor polls again afterwards";
}

TEST_F(CheckupOnTheLink, WaitsForThePollOnTheLineAndNeverInterleaves) {
    ASSERT_TRUE(poller.tick().send);  // a poll goes; its replies are not in yet
    sent.clear();
    sent.push_back(Bytes{0xFF, 0x05, 0x91, 0x10, 0xFE});
    ASSERT_EQ(start(), StartRefusal::None);
    EXPECT_TRUE(driver.waitingForLine());
    runUntil([&] { return record().settings.has_value(); });
    // The poll's frames (items 16 to 20, then its position read) all come before the
    // check-up's first read.
    const auto first = std::find_if(sent.begin(), sent.end(), isSettingsRead);
    ASSERT_NE(first, sent.end());
    const auto positionReads = std::count(sent.begin(), first, Bytes{0xFF, 0x04, 0x97, 0xFE});
    EXPECT_EQ(std::distance(sent.begin(), first), 6);
    EXPECT_EQ(positionReads, 1);
    EXPECT_EQ(poller.pollsSent(), 1u) << "and no other poll went";
}

TEST_F(CheckupOnTheLink, DoesNotStartWhileTheLineIsTaken) {
    struct Case {
        const char* name;
        std::function<void()> take;
        StartRefusal expected;
    };
    const Case cases[] = {
        {"no servo", [&] { outside.servoFound = false; }, StartRefusal::NoServo},
        {"a read chain from item 1", [&] { protocol::FunctionCMD->ReadMotorParameter(1); }, StartRefusal::ChainRunning},
        {"the write burst", [&] { protocol::FunctionCMD->WriteServoSettingValue(5, 80); }, StartRefusal::BurstRunning},
    };
    polling = false;
    for (const auto& c : cases) {
        outside.servoFound = true;
        replies.clear();
        now += 10;  // whatever the last case left on the line has stalled by now
        c.take();
        sent.clear();
        EXPECT_EQ(start(), c.expected) << c.name;
        EXPECT_TRUE(sent.empty()) << c.name;
        EXPECT_FALSE(held) << c.name;
    }
    plan.high = plan.low;
    outside.servoFound = true;
    now += 10;
    EXPECT_EQ(start(), StartRefusal::BadPlan);
}

TEST_F(CheckupOnTheLink, CancelHalfWaySendsNothingMoreAndLeavesTheServoStanding) {
    polling = false;
    ASSERT_EQ(start(), StartRefusal::None);
    runUntil([&] { return record().steps.size() == 2; });
    step();  // a position read of step 2 is on the line now
    driver.cancel();
    EXPECT_EQ(driver.endReason(), EndReason::Cancelled);
    EXPECT_FALSE(held);
    sent.clear();
    for (int i = 0; i < 300; ++i) step();
    EXPECT_TRUE(sent.empty()) << sent.size() << " frames after the cancel, the first " << hexText(sent.front());
    EXPECT_EQ(record().outcome, checkup::Outcome::Cancelled);
    EXPECT_TRUE(servo.torqueOn()) << "no release";
    EXPECT_NEAR(servo.position(now), 500, plan.settleBand) << "the servo stays at the step it was sent to";
}

TEST_F(CheckupOnTheLink, AnUnansweredRequestIsMissedAndASilentServoEndsTheRun) {
    polling = false;
    ASSERT_EQ(start(), StartRefusal::None);
    runUntil([&] { return record().steps.size() == 1; });
    answering = false;
    replies.clear();
    const double silentFrom = now;
    runUntil([&] { return record().missed == 1; });
    EXPECT_GE(now - silentFrom, CheckupDriver::kReplyTimeout);
    EXPECT_TRUE(driver.running()) << "one miss does not end the run";
    answering = true;
    runUntil([&] { return record().steps.size() == 2; });
    answering = false;
    runUntil([&] { return !driver.running(); });
    EXPECT_EQ(driver.endReason(), EndReason::NoAnswer);
    EXPECT_EQ(record().outcome, checkup::Outcome::NoAnswer);
    EXPECT_EQ(record().missed, 1 + checkup::CheckupSequence::kMaxMissedInARow);
}

TEST_F(CheckupOnTheLink, ALostPortOrServoEndsTheRunAndNothingMoreGoes) {
    struct Case {
        const char* name;
        std::function<void()> lose;
        EndReason expected;
    };
    const Case cases[] = {
        {"port removed", [] { app::notifyLinkObservers([](app::LinkObserver& o) { o.portRemoved("usb-test-if00"); }); },
         EndReason::PortGone},
        {"port closed", [] { app::notifyLinkObservers([](app::LinkObserver& o) { o.portClosed("usb-test-if00"); }); },
         EndReason::PortGone},
        {"the MCU reports no servo", [&] { receive({protocol::kNotConnectedNotice}); }, EndReason::ServoGone},
        {"the servo is no longer found", [&] { outside.servoFound = false; }, EndReason::ServoGone},
    };
    polling = false;
    for (const auto& c : cases) {
        outside.servoFound = true;
        ASSERT_EQ(start(), StartRefusal::None) << c.name;
        runUntil([&] { return record().steps.size() == 1; });
        c.lose();
        step();
        EXPECT_EQ(driver.endReason(), c.expected) << c.name;
        EXPECT_EQ(record().outcome, checkup::Outcome::NoAnswer) << c.name;
        EXPECT_FALSE(held) << c.name;
        replies.clear();
        sent.clear();
        step(1);
        EXPECT_TRUE(sent.empty()) << c.name;
        now += 10;
    }
}

TEST(CheckupPlanForm, ThePlanSetIsThePlanAtTheNextStart) {
    platform::fakes::FakeServices fakes;
    const checkup::CheckupPlan defaults;
    {
        checkup_ui::PlanForm first;
        EXPECT_EQ(first.plan(), defaults);
        // Narrowed below the default's low end.
        first.findChild<QSpinBox*>("rangelow")->setValue(60);
        first.findChild<QSpinBox*>("rangehigh")->setValue(180);
        first.findChild<QSpinBox*>("steps")->setValue(3);
        first.findChild<QDoubleSpinBox*>("hold")->setValue(2.5);
    }
    checkup_ui::PlanForm next;
    checkup::CheckupPlan expected = defaults;
    expected.low = 60;
    expected.high = 180;
    expected.steps = 3;
    expected.holdSeconds = 2.5;
    EXPECT_EQ(next.plan(), expected);

    // A remembered plan that cannot be run (more steps than positions) gives the defaults.
    fakes.settings->values["checkup/plan"] = "500 510 64 10";
    EXPECT_EQ(checkup_ui::PlanForm().plan(), defaults);
}

class CheckupWindowTest : public CheckupOnTheLink {
protected:
    std::string read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll().toStdString();
    }
    std::shared_ptr<platform::fakes::ScriptedFilePanels> panels = std::make_shared<platform::fakes::ScriptedFilePanels>();
    QTemporaryDir folder;
};

TEST_F(CheckupWindowTest, ShowsTheRunThenSavesAndOpensItsReport) {
    polling = false;
    checkup_ui::CheckupWindow window(driver, panels);
    // Before a run and after it, the plots' value axes read in distinct whole numbers.
    const auto expectWholeTicks = [&](const char* when) {
        EXPECT_EQ(test::verticalTicksProblem(window.positionPlot()), "") << "position plot " << when;
        EXPECT_EQ(test::verticalTicksProblem(window.loadPlot()), "") << "load plot " << when;
    };
    expectWholeTicks("before the run");
    window.start();  // the form's plan: 200..824 in 5 steps, a 5 s hold
    ASSERT_TRUE(driver.running()) << window.messageText().toStdString();
    runUntil([&] { return !driver.running(); });
    ASSERT_TRUE(window.report());
    EXPECT_EQ(window.verdictTable().rowCount(), 6);
    EXPECT_GT(window.positionPlot().pointCount(1), 5) << "the reported positions are drawn";
    EXPECT_GT(window.loadPlot().pointCount(0), 1);
    expectWholeTicks("after the run");
    // The servo's own maximum load set the load limits.
    const auto servoLimits = checkup::defaultThresholds(record().settings);
    EXPECT_EQ(window.thresholdsForm().thresholds().loadFail, servoLimits.loadFail);

    const QString html = folder.filePath("report.html");
    ASSERT_EQ(window.saveReport(html, true), std::nullopt);
    const std::string page = read(html);
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_EQ(page.find("src=\"http"), std::string::npos) << "the page needs nothing from outside";
    ASSERT_TRUE(QFile::exists(folder.filePath("report.json")));

    // A limit changed after the run judges the same run again.
    auto settleFail = window.findChild<QDoubleSpinBox*>("threshold1");
    ASSERT_NE(settleFail, nullptr);
    window.findChild<QDoubleSpinBox*>("threshold0")->setValue(0);
    settleFail->setValue(0.01);
    EXPECT_EQ(window.report()->verdicts[0].grade, checkup::Grade::Fail);
    EXPECT_EQ(window.verdictTable().item(0, 1)->text(), "checkup_grade_fail");
    window.findChild<QPushButton*>("servodefaults")->click();
    EXPECT_EQ(window.report()->verdicts[0].grade, checkup::Grade::Pass);

    // Opened again, it is the same record; a bad file leaves the report shown alone.
    const auto saved = *window.report();
    QFile bad(folder.filePath("bad.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{\"format\": \"kestrel-checkup\", \"samples\": [");
    bad.close();
    const auto problem = window.openReport(bad.fileName());
    ASSERT_TRUE(problem);
    EXPECT_FALSE(problem->empty());
    EXPECT_EQ(window.report()->record, saved.record);
    ASSERT_EQ(window.openReport(folder.filePath("report.json")), std::nullopt);
    EXPECT_EQ(window.report()->record, saved.record);
    EXPECT_EQ(window.report()->thresholds, saved.thresholds);

    // Save Report… offers the engine's name for the file.
    panels->cancel();
    window.findChild<QPushButton*>("save")->click();
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_EQ(panels->requests[0].suggestedName, checkup::reportFileName(record().servoId, record().started, "html"));
}

TEST_F(CheckupWindowTest, EscapeCancelsARunningCheckupAndOtherwiseClosesTheWindow) {
    polling = false;
    QWidget owner;  // the window is the main window's, as in the program
    auto* window = new checkup_ui::CheckupWindow(driver, panels, &owner);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    owner.show();
    window->show();
    QApplication::setActiveWindow(window);  // the offscreen platform does not activate it itself
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 2000));
    window->start();
    ASSERT_TRUE(driver.running());
    QTest::keyClick(window, Qt::Key_Escape);
    // The button is clicked as a shortcut clicks it, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return driver.endReason() == EndReason::Cancelled; }, 2000));
    EXPECT_TRUE(window->isVisible()) << "the first Esc is the run's Cancel";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    delete window;
}

}  // namespace
}  // namespace kestrel::testing
