/*
 * Turns a report into text for a terminal and into JSON. The text is a heading, one aligned block
 * for each check and a summary line; checkText also works alone, so a check can be printed as soon
 * as it is done. Marks and titles are localized in the text, while the JSON uses fixed mark keys
 * beside the same localized titles and findings.
 */
#include "doctor/report_text.h"

#include <algorithm>

#include "platform/text_format.h"

namespace kestrel::doctor {

using platform::localized;

namespace {

// Columns a text takes in a terminal: wide (East Asian) characters take two.
std::size_t columns(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte of a UTF-8 character tells its length: 0xC3 (as in "é") means two bytes
        // and one column, 0xE4 (as in "中") three bytes and two columns.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1;  // three-byte sequences cover the CJK blocks
        i += length;
    }
    return width;
}

std::string padded(const std::string& text, std::size_t width) {
    // The min keeps the unsigned subtraction from wrapping: width 8 and 5 columns add 3 spaces,
    // while a text wider than the width adds none.
    return text + std::string(width - std::min(width, columns(text)), ' ');
}

}  // namespace

std::string markText(Mark mark) {
    switch (mark) {
        case Mark::Pass: return localized("doctor_mark_pass");
        case Mark::Warning: return localized("doctor_mark_warning");
        case Mark::Failure: return localized("doctor_mark_failure");
    }
    return {};
}

// These keys are for programs reading the JSON, so they do not change with the language.
const char* markKey(Mark mark) {
    switch (mark) {
        case Mark::Pass: return "pass";
        case Mark::Warning: return "warning";
        case Mark::Failure: return "failure";
    }
    return "";
}

std::string summaryLine(const DoctorReport& report) {
    const auto count = [&](Mark mark) {
        return std::to_string(std::count_if(report.checks.begin(), report.checks.end(),
                                            [&](const auto& check) { return check.mark == mark; }));
    };
    if (worstMark(report) == Mark::Pass) return localized("doctor_summary_all_passed");
    // The values fill the format in this order: passes, warnings, failures. Translations depend on
    // it.
    return platform::substituteObjects(localized("doctor_summary"),
                                       {count(Mark::Pass), count(Mark::Warning), count(Mark::Failure)});
}

std::string headingLine(const DoctorReport& report) {
    return report.port.empty() ? localized("doctor_report_no_port")
                               : platform::substituteObjects(localized("doctor_report_port"), {report.port, report.device});
}

std::string checkText(const CheckResult& check) {
    std::size_t markWidth = 0, titleWidth = 0;
    // Widths come from all marks and all check titles, not just this check's, so blocks printed
    // one at a time still line up.
    for (Mark mark : {Mark::Pass, Mark::Warning, Mark::Failure}) markWidth = std::max(markWidth, columns(markText(mark)));
    for (const auto& id : checkOrder()) titleWidth = std::max(titleWidth, columns(checkTitle(id)));
    std::string text =
        padded(markText(check.mark), markWidth) + "  " + padded(check.title, titleWidth) + "  " + check.seen + "\n";
    if (!check.fix.empty()) {
        // The 4 is the two gaps of two spaces above, which puts the fix under the seen text:
        // widths 7 and 20 indent it by 31.
        text += std::string(markWidth + titleWidth + 4, ' ') + localized("doctor_fix_prefix") + " " + check.fix + "\n";
    }
    return text;
}

std::string reportText(const DoctorReport& report) {
    std::string text = headingLine(report) + "\n";
    for (const auto& check : report.checks) text += checkText(check);
    return text + summaryLine(report) + "\n";
}

// The ordered type keeps the keys in the order written here.
nlohmann::ordered_json reportJson(const DoctorReport& report) {
    nlohmann::ordered_json checks = nlohmann::ordered_json::array();
    for (const auto& check : report.checks) {
        // A check without a fix keeps an empty string, while a missing measurement becomes null.
        checks.push_back({{"check", check.id},
                          {"title", check.title},
                          {"mark", markKey(check.mark)},
                          {"seen", check.seen},
                          {"fix", check.fix},
                          {"measured", check.measured ? nlohmann::ordered_json(*check.measured) : nullptr}});
    }
    // With no port chosen, port and device are null, not empty strings.
    return {{"port", report.port.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(report.port)},
            {"device", report.device.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(report.device)},
            {"checks", checks}};
}

}  // namespace kestrel::doctor
