#pragma once
// The connection doctor's window: the port to look at, the checks run one after the
// other on a thread of their own (the window stays live while the board is awaited),
// each row filled in as its check is done, and the report copied as text for a
// forum post.

#include <QWidget>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "doctor/check_result.h"
#include "platform/system/program_runner.h"
#include "platform/system/system_bus.h"
#include "platform/system/user_access.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace kestrel::doctor_ui {

class DoctorWindow : public QWidget {
    Q_OBJECT
public:
    // `portFolders`: where the program finds ports beside the system's own.
    explicit DoctorWindow(std::vector<std::string> portFolders, QWidget* parent = nullptr);
    // Stops a run and waits for it.
    ~DoctorWindow() override;

    // Lists the program's ports, the one chosen in the port dialog selected (or the
    // only one), and runs the checks on it.
    void diagnoseChosenPort();
    // Runs the checks on the selected port, unless a run is going on.
    void run();
    bool running() const { return running_; }

    const doctor::DoctorReport& report() const { return report_; }
    QTableWidget* table() const { return table_; }
    QComboBox* portList() const { return ports_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void listPorts();
    // The program lets go of the port when it has it; false when the user keeps it.
    bool takePort(const std::string& name, const std::string& device);
    void showWaiting();
    void showCheck(unsigned generation, const doctor::DoctorReport& soFar);
    void finish(unsigned generation, doctor::DoctorReport report);
    void copyReport();
    void stop();

    std::vector<std::string> portFolders_;
    std::string ruleSource_;
    platform::system::PosixUserAccess access_;
    platform::system::PosixProgramRunner programs_;
    platform::system::DbusSendSystemBus bus_{programs_};

    QComboBox* ports_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* copy_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* table_ = nullptr;

    doctor::DoctorReport report_;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    unsigned generation_ = 0;  // the run whose results are shown; older ones are stale
    bool running_ = false;
};

}  // namespace kestrel::doctor_ui
