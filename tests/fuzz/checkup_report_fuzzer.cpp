// The check-up report reader fed arbitrary files: it must never crash, and whatever
// it accepts must come back unchanged when written and read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "checkup/checkup_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel::checkup;
    const auto read = readReportJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read.error) {
        if (read.report) std::abort();
        return 0;
    }
    if (!read.report || planProblem(read.report->record.plan) || thresholdsProblem(read.report->thresholds)) std::abort();
    // The page is made from the same record: it must not fail either.
    if (reportHtml(*read.report).empty()) std::abort();
    const auto again = readReportJson(reportJson(*read.report));
    if (again.error || again.report->record != read.report->record || again.report->thresholds != read.report->thresholds) {
        std::abort();
    }
    return 0;
}
