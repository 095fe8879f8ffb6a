// The connection doctor in the running program: Connection › Diagnose… opens the
// window on the chosen port and runs the checks, filling a row per check, and the
// report is copied as text. A port the program itself has open is let go first,
// after asking when a servo is connected through it.

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/windows_ctrl.h"
#include "doctor_ui/doctor_window.h"
#include "doctor_ui/doctor_windows.h"
#include "editor_fixture.h"

namespace kestrel::widget_tests {
namespace {

class DoctorInTheProgram : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        window = std::make_unique<app::WindowsCtrl>(delegate);
        doctors = new doctor_ui::DoctorWindows(*window, {});
        // A port whose device is not there: the checks end at once, at the adapters.
        port = std::make_shared<platform::fakes::FakeSerialPort>("usb-test", "/dev/kestrel-no-such-port");
        port->reportOpen = false;
        state::allSerialPortsInfo = {port};
        state::SelectSerial = port;
    }
    void TearDown() override {
        window.reset();
        EditorTest::TearDown();
    }

    // Connection › Diagnose…, and the run it starts, to its end.
    doctor_ui::DoctorWindow* diagnose() {
        window->diagnoseAction()->trigger();
        auto* doctor = window->findChild<doctor_ui::DoctorWindow*>();
        if (doctor) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !doctor->running(); }, 10000));
        }
        return doctor;
    }

    void connectThroughThePort() {
        app::appdelegate->setSerialPort(port);
        port->open();
        state::CanUseKestrel = "true";
    }

    app::AppDelegate delegate;
    std::unique_ptr<app::WindowsCtrl> window;
    doctor_ui::DoctorWindows* doctors = nullptr;
    std::shared_ptr<platform::fakes::FakeSerialPort> port;
};

TEST_F(DoctorInTheProgram, TheMenuItemRunsEveryCheckOnTheChosenPortAndTheReportCopiesAsText) {
    EXPECT_EQ(window->diagnoseAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    auto* doctor = diagnose();
    ASSERT_NE(doctor, nullptr);
    EXPECT_TRUE(doctor->isVisible());
    EXPECT_EQ(doctor->portList()->currentText(), "usb-test");
    const auto& report = doctor->report();
    ASSERT_EQ(report.checks.size(), 9u);
    EXPECT_EQ(report.checks[0].mark, doctor::Mark::Failure);
    EXPECT_EQ(report.checks[0].seen, "doctor_port_not_found");
    EXPECT_EQ(doctor->table()->item(0, 0)->text(), "doctor_mark_failure");
    EXPECT_EQ(doctor->table()->item(8, 1)->text(), "doctor_check_reply_time");
    EXPECT_TRUE(services.log->contains("Doctor adapters failure: doctor_port_not_found Fix: doctor_port_not_found_fix"));

    doctor->findChild<QPushButton*>("doctorCopy")->click();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("doctor_report_no_port\ndoctor_mark_failure")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("doctor_not_run_no_port")) << copied.toStdString();
}

TEST_F(DoctorInTheProgram, AWorkingConnectionIsClosedOnlyWhenTheUserSaysSo) {
    connectThroughThePort();
    services.alerts->answers = {platform::kAlertSecondButton};
    auto* doctor = diagnose();
    ASSERT_EQ(services.alerts->shown.size(), 1u);
    EXPECT_EQ(services.alerts->shown[0].buttons,
              (std::vector<std::string>{"doctor_release_button", "CancelBT"}));
    EXPECT_TRUE(port->isOpen()) << "kept";
    EXPECT_TRUE(doctor->report().checks.empty()) << "nothing ran";
    EXPECT_EQ(state::CanUseKestrel, "true");

    services.alerts->answers = {platform::kAlertFirstButton};
    doctor->findChild<QPushButton*>("doctorRun")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !doctor->running(); }, 10000));
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(app::appdelegate->serialPort(), nullptr);
    EXPECT_EQ(state::CancelConnectFlag, "disconnect") << "late replies are ignored";
    EXPECT_EQ(state::CanUseKestrel, "fail");
    EXPECT_EQ(doctor->report().checks.size(), 9u);
}

TEST_F(DoctorInTheProgram, AFailedAttemptsPortIsLetGoWithoutAQuestion) {
    connectThroughThePort();
    state::CanUseKestrel = "fail";  // no servo answered
    diagnose();
    EXPECT_TRUE(services.alerts->shown.empty());
    EXPECT_FALSE(port->isOpen());
}

}  // namespace
}  // namespace kestrel::widget_tests
