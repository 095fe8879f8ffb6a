#pragma once
// Servo › Check-up…: the plan and the thresholds, Start and Cancel with a progress
// bar and the current step, and the result: a verdict per check and the plots of
// the run. A report can be saved (HTML, and the JSON beside it) and a saved JSON
// opened again. The run itself is the driver's; the window only shows it.

#include <QWidget>

#include <memory>
#include <optional>

#include "checkup/checkup_report.h"
#include "checkup_ui/checkup_driver.h"
#include "platform/file_panels.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kestrel::checkup_ui {

class CheckupPlot;
class PlanForm;
class ThresholdsForm;
class VerdictTable;

class CheckupWindow : public QWidget {
    Q_OBJECT
public:
    CheckupWindow(CheckupDriver& driver, std::shared_ptr<platform::FilePanels> panels, QWidget* parent = nullptr);
    ~CheckupWindow() override;

    // Start and Cancel, as the buttons do.
    void start();
    void cancel();
    // The report shown (of the last run or of an opened file), if any.
    const std::optional<checkup::CheckupReport>& report() const { return report_; }
    // Writes the report shown: `htmlPath` gets the page and, when `withJson`, the
    // JSON goes beside it under the same name; a path ending in ".json" gets the
    // JSON alone. The reason when it failed.
    std::optional<std::string> saveReport(const QString& path, bool withJson) const;
    // Reads a JSON report and shows it; the reason when it cannot be used (the report
    // shown stays as it was).
    std::optional<std::string> openReport(const QString& path);

    QString messageText() const;
    QString stepText() const;
    PlanForm& planForm() { return *plan_; }
    ThresholdsForm& thresholdsForm() { return *thresholds_; }
    const VerdictTable& verdictTable() const { return *verdicts_; }
    const CheckupPlot& positionPlot() const { return *positionPlot_; }
    const CheckupPlot& loadPlot() const { return *loadPlot_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QWidget* buildControls();
    void runChanged();
    void showProgress();
    void runEnded();
    void showReport(const checkup::CheckupReport& report, const QString& origin);
    void judgeAgain();
    void armTick();
    void saveFromPanel();
    void openFromPanel();
    void alert(const std::string& message, const std::string& informative) const;

    CheckupDriver& driver_;
    std::shared_ptr<platform::FilePanels> panels_;
    std::optional<checkup::CheckupReport> report_;
    bool settingsTaken_ = false;  // this run's settings went to the thresholds

    PlanForm* plan_ = nullptr;
    ThresholdsForm* thresholds_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* open_ = nullptr;
    QCheckBox* withJson_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* step_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* summary_ = nullptr;
    VerdictTable* verdicts_ = nullptr;
    CheckupPlot* positionPlot_ = nullptr;
    CheckupPlot* loadPlot_ = nullptr;
    QTimer* tickTimer_ = nullptr;
    QTimer* redrawTimer_ = nullptr;
};

}  // namespace kestrel::checkup_ui
