/*
 * Shows the verdicts of a check-up as a table that can be neither edited nor selected, one row for
 * each verdict in the order given. The constructor fixes the columns and the row height and
 * reserves room for the rows; each later call to show() replaces the contents. The text of checks
 * and grades comes from two functions that other code can call too.
 */
#include "checkup_ui/verdict_table.h"

#include <QHeaderView>

#include "platform/text_format.h"
#include "monitor/qt_text.h"

namespace kestrel::checkup_ui {
namespace {

using platform::localized;

using monitor::qt;

// Sets only the height reserved; show() makes as many rows as it is given verdicts.
constexpr int kRows = 6;  // one per check

// Incomplete and NotMeasured share the grey after the switch. There is no default label, so a
// compiler can warn about a grade added later and not handled.
QColor gradeColour(checkup::Grade grade) {
    switch (grade) {
        case checkup::Grade::Pass: return QColor(70, 180, 90);
        case checkup::Grade::Warn: return QColor(230, 170, 50);
        case checkup::Grade::Fail: return QColor(235, 80, 70);
        case checkup::Grade::Incomplete:
        case checkup::Grade::NotMeasured: break;
    }
    return QColor(150, 150, 150);
}

// Puts the notes on one line: two notes read "a; b", and an empty list gives an empty string.
QString joined(const std::vector<platform::Message>& notes) {
    QStringList lines;
    for (const auto& note : notes) lines << qt(note.shown);
    return lines.join("; ");
}

}  // namespace

// Only a value outside the listed checks reaches the end, and it gives an empty name.
QString checkName(checkup::Check check) {
    using checkup::Check;
    switch (check) {
        case Check::SettleTime: return qt(localized("checkup_check_settle_time"));
        case Check::TrackingError: return qt(localized("checkup_check_tracking_error"));
        case Check::LoadAtRest: return qt(localized("checkup_check_load_at_rest"));
        case Check::TemperatureRise: return qt(localized("checkup_check_temperature_rise"));
        case Check::StatusBits: return qt(localized("checkup_check_status_bits"));
        case Check::Voltage: return qt(localized("checkup_check_voltage"));
    }
    return {};
}

// The text for NotMeasured stands after the switch, so a value outside the enumeration reads as
// not measured too.
QString gradeText(checkup::Grade grade) {
    using checkup::Grade;
    switch (grade) {
        case Grade::Pass: return qt(localized("checkup_grade_pass"));
        case Grade::Warn: return qt(localized("checkup_grade_warn"));
        case Grade::Fail: return qt(localized("checkup_grade_fail"));
        case Grade::Incomplete: return qt(localized("checkup_grade_incomplete"));
        case Grade::NotMeasured: break;
    }
    return qt(localized("checkup_grade_not_measured"));
}

VerdictTable::VerdictTable(QWidget* parent) : QTableWidget(parent) {
    setObjectName("verdicts");
    setAccessibleName(qt(localized("checkup_verdicts")));
    setColumnCount(5);
    setHorizontalHeaderLabels({qt(localized("checkup_column_check")), qt(localized("checkup_column_result")),
                               qt(localized("checkup_column_measured")), qt(localized("checkup_column_limits")),
                               qt(localized("checkup_column_notes"))});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Every check's row shows without scrolling, one line each.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The rows are fixed at this height, which the minimum height below counts on.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Header, rows and the frame at top and bottom: a header of 26, rows of 24 and a frame of 1
    // give 26 + 6 * 24 + 2 = 172.
    setMinimumHeight(horizontalHeader()->sizeHint().height() + kRows * verticalHeader()->defaultSectionSize() +
                     2 * frameWidth());
}

// The name hides QWidget::show(), so making the table itself visible through this type takes
// setVisible(true) or a call on the base class.
void VerdictTable::show(const std::vector<checkup::Verdict>& verdicts) {
    setRowCount(static_cast<int>(verdicts.size()));
    for (int row = 0; row < rowCount(); ++row) {
        const auto& verdict = verdicts[static_cast<std::size_t>(row)];
        auto* grade = new QTableWidgetItem(gradeText(verdict.grade));
        grade->setForeground(gradeColour(verdict.grade));
        QFont bold = grade->font();
        bold.setBold(true);
        grade->setFont(bold);
        // The table owns the items it is given and deletes the ones they replace, so repeated
        // calls do not pile them up.
        setItem(row, 0, new QTableWidgetItem(checkName(verdict.check)));
        setItem(row, 1, grade);
        setItem(row, 2, new QTableWidgetItem(qt(verdict.measured.shown)));
        setItem(row, 3, new QTableWidgetItem(qt(verdict.limits.shown)));
        auto* notes = new QTableWidgetItem(joined(verdict.notes));
        // A long line of notes can be cut off in its cell; the tooltip gives it in full.
        notes->setToolTip(notes->text());
        setItem(row, 4, notes);
    }
    resizeColumnsToContents();
}

}  // namespace kestrel::checkup_ui
