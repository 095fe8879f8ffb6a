// The HTML form of a check-up report: one page with its style inline and its plots
// as inline SVG, so it opens anywhere without fetching anything. Every text put into
// it goes through escapeMarkup.

#include <fmt/format.h>

#include "checkup/checkup_report.h"
#include "checkup/svg_plot.h"
#include "platform/text_format.h"
#include "protocol/item_value.h"
#include "protocol/mcu_contract.h"
#include "protocol/parameter_map.h"
#include "protocol/settings_snapshot.h"
#include "protocol/status_decoding.h"

namespace kestrel::checkup {

namespace {

// The row classes here have to match what gradeClass returns, or a row loses its background. The
// text goes into the page as it stands, without escaping, so it must not contain a closing style
// tag.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:24px;color:#222;max-width:900px}"
    "table{border-collapse:collapse;margin:8px 0 20px}"
    "td,th{border:1px solid #ccc;padding:4px 8px;text-align:left;vertical-align:top}"
    "th{background:#f2f2f2}.pass{background:#d9f2d9}.warn{background:#fff2cc}"
    ".fail{background:#f8d0d0}.notmeasured,.incomplete{background:#eee}"
    ".grade{font-weight:bold;text-transform:uppercase}ul{margin:0;padding-left:18px}";

// A grade's name doubles as its CSS class, except for NotMeasured, which gets the class name that
// kStyle uses. The result is put into class attributes unescaped, so a grade's name must stay a
// plain single word.
std::string gradeClass(Grade grade) { return grade == Grade::NotMeasured ? "notmeasured" : gradeName(grade); }

// Takes plain text and escapes it here. Markup passed in would show up as literal text, which is
// why cells that need a class or a list are put together by hand.
std::string cell(const std::string& text) { return "<td>" + escapeMarkup(text) + "</td>"; }

// Gives one row for each verdict in the order of the vector, coloured through the row's class.
// With no verdicts the table still has its heading row.
std::string verdictTable(const std::vector<Verdict>& verdicts) {
    std::string out = "<table><tr><th>Check</th><th>Result</th><th>Measured</th><th>Limits</th><th>Notes</th></tr>";
    for (const auto& verdict : verdicts) {
        out += fmt::format("<tr class=\"{}\">", gradeClass(verdict.grade));
        out += cell(checkTitle(verdict.check));
        // Built without cell() because this td carries a class of its own, so the escaping has to
        // be done here.
        out += "<td class=\"grade\">" + escapeMarkup(gradeName(verdict.grade)) + "</td>";
        out += cell(verdict.measured.english) + cell(verdict.limits.english) + "<td>";
        // The notes cell is opened and closed whether or not there are notes, so the row keeps its
        // five columns; just the list inside it is left out when it would be empty.
        if (!verdict.notes.empty()) {
            out += "<ul>";
            for (const auto& note : verdict.notes) out += "<li>" + escapeMarkup(note.english) + "</li>";
            out += "</ul>";
        }
        out += "</td></tr>";
    }
    return out + "</table>";
}

// Sorts the samples into four series and draws three plots. A sample may lack some of its values,
// and a missing one adds no point, so the line joins its neighbours: with positions at 1.0 s and
// 3.0 s but none at 2.0 s, the reported line runs straight from 1.0 to 3.0.
std::string plots(const CheckupRecord& record) {
    // The last member is the `stepped` flag. The target is drawn as a staircase because it holds
    // its value until the next one, while the measured series join their points directly.
    PlotSeries target{"target", "#d62728", {}, true};
    PlotSeries reported{"reported", "#1f77b4", {}, false};
    PlotSeries load{"load", "#2ca02c", {}, false};
    PlotSeries temperature{"temperature", "#ff7f0e", {}, false};
    for (const auto& sample : record.samples) {
        if (sample.target) target.points.emplace_back(sample.time, *sample.target);
        if (sample.position) reported.points.emplace_back(sample.time, *sample.position);
        // Load and temperature come from the same reading, so these two series gain their points
        // together.
        if (sample.live) {
            load.points.emplace_back(sample.time, sample.live->load);
            temperature.points.emplace_back(sample.time, sample.live->temperature);
        }
    }
    std::string out = "<h2>Position</h2>";
    // Target and reported position share one figure, and with it one vertical scale, so the gap
    // between the lines can be read directly. Load and temperature have figures of their own
    // because their ranges have nothing to do with each other.
    out += svgPlot({"Target and reported position", "time (s)", "position", 720, 260, {target, reported}});
    out += "<h2>Load</h2>";
    out += svgPlot({"Load over the run", "time (s)", "load", 720, 200, {load}});
    out += "<h2>Temperature</h2>";
    out += svgPlot({"Temperature over the run", "time (s)", "°C", 720, 200, {temperature}});
    return out;
}

// A dash marks a value that is absent, which keeps it apart from a measured 0.
std::string optionalText(const std::optional<int>& value) { return value ? std::to_string(*value) : "-"; }

std::string stepTable(const CheckupRecord& record) {
    std::string out =
        "<table><tr><th>Step</th><th>Target</th><th>Settled</th><th>Settle time</th><th>Final position</th>"
        "<th>Error</th><th>Highest load</th><th>Highest temperature</th></tr>";
    for (std::size_t i = 0; i < record.steps.size(); ++i) {
        const auto& step = record.steps[i];
        // The order of the tests matters: a settled step says "yes", one that ended without
        // settling says "no", and one with neither flag says "cut short". Rows count from 1, so
        // index 0 is shown as step 1.
        out += "<tr>" + cell(std::to_string(i + 1)) + cell(std::to_string(step.target)) + cell(step.settled ? "yes" : step.ended ? "no" : "cut short") +
               cell(fmt::format("{:.2f} s", step.settleTime)) + cell(optionalText(step.finalPosition)) +
               cell(optionalText(step.finalError)) + cell(optionalText(step.maxLoad)) +
               cell(optionalText(step.maxTemperature)) + "</tr>";
    }
    out += "</table>";
    const auto& hold = record.hold;
    // A hold that began but did not finish is still described, with a remark after its times. One
    // that never began gets no paragraph, as its numbers would mean nothing.
    if (hold.started) {
        out += fmt::format("<p>Hold at {} from {:.1f} s to {:.1f} s{}: load {} -> {}, temperature {} -> {} °C, "
                           "largest position error {}.</p>",
                           hold.target, hold.start, hold.end, hold.done ? "" : " (not finished)",
                           optionalText(hold.loadStart), optionalText(hold.loadEnd), optionalText(hold.temperatureStart),
                           optionalText(hold.temperatureEnd), optionalText(hold.maxPositionError));
    }
    return out;
}

// The live values and the status bytes decoded, as the editor's status fields list them.
std::string statusText(const CheckupRecord& record, const std::optional<LiveValues>& live) {
    // Past this point `live` holds a value and can be dereferenced freely.
    if (!live) return escapeMarkup("not read");
    std::string out = escapeMarkup(fmt::format("error 0x{:02X}, detail 0x{:02X}, voltage {}, temperature {} °C, load {}",
                                               live->errorByte, live->detailByte, live->voltage, live->temperature,
                                               live->load));
    // Items are numbered from 1 and stored from 0, hence the -1. Settings that were not read count
    // as a policy other than zero; testing them first also keeps the empty optional from being
    // dereferenced.
    const bool torquePolicyZero = record.settings && (*record.settings)[protocol::item::TorquePolicy - 1] == 0;
    auto messages = protocol::statusErrorMessages(live->errorByte);
    for (auto& message : protocol::statusDetailMessages(live->detailByte, torquePolicyZero)) messages.push_back(message);
    // With nothing to report the numbers stand alone, without an empty list after them.
    if (messages.empty()) return out;
    out += "<ul>";
    for (const auto& message : messages) out += "<li>" + escapeMarkup(message.shown) + "</li>";
    return out + "</ul>";
}

// Writes a row for each item number, even where no description or unit is known for it.
std::string settingsTable(const CheckupRecord& record) {
    if (!record.settings) return "<p>The settings were not read.</p>";
    std::string out = "<table><tr><th>Item</th><th>Name</th><th>Value</th></tr>";
    for (int n = 1; n <= kItemCount; ++n) {
        // Both lookups may give null: without an item the name cell stays blank, and without a
        // unit the value is shown as a bare number.
        const auto* item = protocol::parameterItem(n);
        const char* unit = protocol::itemUnit(n);
        const auto value = (*record.settings)[static_cast<std::size_t>(n - 1)];
        out += "<tr>" + cell(std::to_string(n)) + cell(item ? platform::localized(item->labelKey) : "") +
               cell(unit ? fmt::format("{} {}", value, unit) : std::to_string(value)) + "</tr>";
    }
    return out + "</table>";
}

}  // namespace

// Puts the sections together in reading order. The overall grade is worked out from the verdicts
// at this moment, so it agrees with the table below it.
std::string reportHtml(const CheckupReport& report) {
    const CheckupRecord& record = report.record;
    const Grade overall = overallGrade(report.verdicts);
    const std::string title = fmt::format("Servo check-up: servo {}", record.servoId);
    // UTF-8 is declared because escapeMarkup checks for that encoding and passes longer sequences
    // through; without it a browser could show the degree signs wrongly.
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escapeMarkup(title) +
                      "</title><style>" + kStyle + "</style></head><body>";
    out += "<h1>" + escapeMarkup(title) + "</h1>";
    // The arguments fill the placeholders by position. The overall grade is used twice, first as
    // the class that colours it and then as the visible word.
    out += fmt::format("<p>Started {} (UTC), {}. Overall: <span class=\"grade {}\">{}</span>. Range {}..{}, {} steps, "
                       "hold {} s; {} unanswered requests.</p>",
                       escapeMarkup(protocol::formatTakenTime(record.started)), escapeMarkup(outcomeName(record.outcome)),
                       gradeClass(overall), escapeMarkup(gradeName(overall)), record.plan.low, record.plan.high,
                       record.plan.steps, record.plan.holdSeconds, record.missed);
    out += "<h2>Result</h2>" + verdictTable(report.verdicts);
    out += plots(record);
    out += "<h2>Steps</h2>" + stepTable(record);
    // Both readings are decoded with the same settings, since the record holds one set of them for
    // the whole run.
    out += "<h2>Status</h2><p>Before: " + statusText(record, record.before) + "</p><p>After: " +
           statusText(record, record.after) + "</p>";
    out += "<h2>Settings</h2>" + settingsTable(record);
    return out + "</body></html>\n";
}

}  // namespace kestrel::checkup
