#pragma once
// A check-up report: the record, the thresholds it was judged by, and the verdicts.
// Saved as JSON (every sample, read back into the same record) and as one
// self-contained HTML page with the plots as inline SVG.
//
// JSON shape: {"format": "kestrel-checkup", "version": 1, "servoId": 1,
//   "started": "2026-12-18T20:15:00Z", "outcome": "completed", "plan": {...},
//   "thresholds": {...}, "settings": {"1": 1, ... "20": 12}, "startPosition": 512,
//   "before": {...}, "after": {...}, "missed": 0, "steps": [...], "hold": {...},
//   "samples": [{"t": 0.05, "target": 200, "position": 480, "live": null}, ...],
//   "verdicts": [...]}
// The verdicts are written for other programs to read; reading a report judges the
// record again by its thresholds.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checkup/checkup_record.h"
#include "checkup/thresholds.h"
#include "checkup/verdicts.h"

namespace kestrel::checkup {

constexpr const char* kReportFormat = "kestrel-checkup";
constexpr int kReportVersion = 1;

struct CheckupReport {
    CheckupRecord record;
    Thresholds thresholds;
    std::vector<Verdict> verdicts;  // judge(record, thresholds)
};

// The report of a record judged by `thresholds`.
CheckupReport makeReport(const CheckupRecord& record, const Thresholds& thresholds);

// Indented JSON ending in a line break.
std::string reportJson(const CheckupReport& report);

// The report in a JSON file, or the first problem ("line 3, column 5: ..." for text
// that is not JSON, "samples[4].position: expected a whole number" for a field).
struct ReportImport {
    std::optional<CheckupReport> report;
    std::optional<platform::Message> error;
};
ReportImport readReportJson(std::string_view text);

// The whole page: the verdict table, the plots, the steps and the settings.
std::string reportHtml(const CheckupReport& report);

// "checkup-servo1-20261218-201500.json": the servo ID and the start time (UTC), with
// `extension` ("json", "html") at the end.
std::string reportFileName(int servoId, std::chrono::sys_seconds started, std::string_view extension);

}  // namespace kestrel::checkup
