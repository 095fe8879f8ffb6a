/*
 * Bundles a record with its thresholds and the verdicts judged from them, and builds a report's
 * file name from the servo ID and start time.
 */
#include "checkup/checkup_report.h"

#include <fmt/format.h>

namespace kestrel::checkup {

CheckupReport makeReport(const CheckupRecord& record, const Thresholds& thresholds) {
    return CheckupReport{record, thresholds, judge(record, thresholds)};
}

std::string reportFileName(int servoId, std::chrono::sys_seconds started, std::string_view extension) {
    // Rounding down, not towards zero, keeps the time of day from turning negative for a start
    // before 1970.
    const auto day = std::chrono::floor<std::chrono::days>(started);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{started - day};
    return fmt::format("checkup-servo{}-{:04}{:02}{:02}-{:02}{:02}{:02}.{}", servoId, static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count(), extension);
}

}  // namespace kestrel::checkup
