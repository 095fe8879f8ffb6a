// Check-up reports: the JSON form read back into the same record, the strict
// reader's errors, the HTML page's escaping, and the file names.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "checkup/checkup_report.h"
#include "checkup/svg_plot.h"
#include "platform/fakes/fakes.h"
#include "unit/checkup_test_drive.h"

namespace kestrel::test {
namespace {

using checkup::CheckupRecord;
using nlohmann::json;

// Plays a short check-up against the simulated servo and returns its record, so the tests work on
// a report with real samples and steps rather than a hand-made one. The strict reader's cases
// build on this plan: a `high` of 100 is wrong there because `low` is 250.
CheckupRecord recordedRun(bool cancelHalfWay) {
    checkup::CheckupPlan plan;
    plan.low = 250, plan.high = 650, plan.steps = 3, plan.holdSeconds = 1;
    CheckupDrive drive(plan, sim::ServoFaults{std::nullopt, false, std::nullopt, true});
    if (cancelHalfWay) {
        // Has to be set before run(). The capture by reference holds because `drive` outlives the
        // run; the cancel comes as soon as the step index is seen at 1, which leaves a record that
        // is only partly filled.
        drive.between = [&](const checkup::Action&) {
            if (drive.sequence.stepIndex() == 1) drive.sequence.cancel();
        };
    }
    drive.run();
    return drive.sequence.record();
}

// Thresholds set by hand on top of the defaults. The zero margin matters: it has to come back as a
// value, not be taken for a field that was left out.
checkup::Thresholds editedThresholds() {
    checkup::Thresholds thresholds;
    thresholds.settleWarn = 0.25;
    thresholds.temperatureRiseFail = 7.5;
    thresholds.voltageMargin = 0;
    return thresholds;
}

TEST(CheckupReport, JsonReadsBackIntoTheSameRecord) {
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled half-way" : "completed");
        const auto report = checkup::makeReport(recordedRun(cancelled), editedThresholds());
        const auto back = checkup::readReportJson(checkup::reportJson(report));
        // Stops here on an error, because the lines below dereference `back.report`.
        ASSERT_FALSE(back.error) << back.error->english;
        EXPECT_EQ(back.report->record, report.record);
        EXPECT_EQ(back.report->thresholds, report.thresholds);
        // The loop indexes both lists by the same number, so differing lengths have to end the
        // test first.
        ASSERT_EQ(back.report->verdicts.size(), report.verdicts.size());
        for (std::size_t i = 0; i < report.verdicts.size(); ++i) {
            EXPECT_EQ(back.report->verdicts[i].grade, report.verdicts[i].grade);
            EXPECT_EQ(back.report->verdicts[i].measured.english, report.verdicts[i].measured.english);
        }
        // Writing the read report again covers what the loop doesn't compare: whatever the writer
        // puts into the file must survive the reader unchanged, down to the digits of each number.
        EXPECT_EQ(checkup::reportJson(*back.report), checkup::reportJson(report)) << "nothing lost or rounded";
    }
}

TEST(CheckupReport, StrictReaderNamesTheFirstBadField) {
    // The common starting point: each case with a `change` breaks one thing in its own copy, so
    // the error can be pinned to that field.
    const std::string good = checkup::reportJson(checkup::makeReport(recordedRun(false), checkup::Thresholds{}));
    struct Case {
        const char* name;
        std::function<void(json&)> change;  // applied to the good file; none: `text` is read
        const char* text;
        const char* error;  // how the error begins
    };
    // The positions count from 1. The cut-short text is 11 characters long, so its error is at
    // column 12, just past the end; the empty text fails at column 1. The huge number is the
    // largest unsigned 64-bit value, which no signed 64-bit integer can hold.
    const Case cases[] = {
        {"empty file", nullptr, "", "line 1, column 1"},
        {"cut short", nullptr, "{\"format\": ", "line 1, column 12"},
        {"not an object", nullptr, "[1]", "(top level): expected an object"},
        {"another format", [](json& f) { f["format"] = "kestrel-snapshots"; }, "", "format: expected \"kestrel-checkup\""},
        {"a later version", [](json& f) { f["version"] = 2; }, "", "version: version 2 is not supported"},
        {"missing plan", [](json& f) { f.erase("plan"); }, "", "plan: missing"},
        {"unknown field", [](json& f) { f["colour"] = "red"; }, "", "colour: unknown field"},
        {"bad time", [](json& f) { f["started"] = "yesterday"; }, "", "started: expected a UTC time"},
        {"bad outcome", [](json& f) { f["outcome"] = "exploded"; }, "", "outcome: expected running"},
        {"plan breaks its rules", [](json& f) { f["plan"]["high"] = 100; }, "", "plan.high: 100 is not above low"},
        {"plan number a text", [](json& f) { f["plan"]["steps"] = "3"; }, "", "plan.steps: expected a whole number"},
        {"thresholds out of order", [](json& f) { f["thresholds"]["loadFail"] = 1; }, "",
         "thresholds.loadFail: below loadWarn"},
        {"threshold negative", [](json& f) { f["thresholds"]["settleWarn"] = -1; }, "", "thresholds.settleWarn: -1"},
        {"setting item 21", [](json& f) { f["settings"]["21"] = 0; }, "", "settings.\"21\": not an item"},
        {"setting missing", [](json& f) { f["settings"].erase("8"); }, "", "settings.\"8\": missing"},
        {"position beyond the travel", [](json& f) { f["samples"][3]["position"] = 2000; }, "",
         "samples[3].position: 2000 is outside 0~1023"},
        {"sample time negative", [](json& f) { f["samples"][0]["t"] = -0.5; }, "", "samples[0].t: -0.5 is outside"},
        {"live value beyond a byte", [](json& f) { f["before"]["load"] = 300; }, "", "before.load: 300 is outside 0~255"},
        {"huge number", [](json& f) { f["missed"] = 18446744073709551615ull; }, "", "missed: 18446744073709551615 is outside"},
        {"step flag not a flag", [](json& f) { f["steps"][1]["settled"] = 1; }, "", "steps[1].settled: expected true or false"},
        {"samples not a list", [](json& f) { f["samples"] = json::object(); }, "", "samples: expected a list"},
        {"unknown check", [](json& f) { f["verdicts"][0]["check"] = "vibes"; }, "",
         "verdicts[0].check: \"vibes\" is not a check"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        if (c.change) {
            // Parsed afresh for each case, so that changes don't pile up. The changed file is
            // still well-formed JSON, which means the error has to come from the field checks and
            // not from the parser.
            json file = json::parse(good);
            c.change(file);
            text = file.dump(1);
        }
        const auto read = checkup::readReportJson(text);
        EXPECT_FALSE(read.report);
        // Ends the whole test, not just this case, since the next line dereferences the error.
        ASSERT_TRUE(read.error);
        // rfind from position 0 can match only at the very start, so this is a prefix test: the
        // rest of the message may be reworded without breaking the table.
        EXPECT_EQ(read.error->english.rfind(c.error, 0), 0u) << read.error->english;
    }
}

// A strings table and a record the page does not control: every text is escaped,
// nothing in the page refers outside it, and a stray byte cannot break it.
TEST(CheckupReport, HtmlEscapesEveryTextAndStandsAlone) {
    platform::fakes::FakeServices fakes;
    // Both entries are replaced before the run and the report are made, so the markup is in place
    // whenever a text is looked up.
    fakes.strings->entries["max_load"] = "<script>alert('load')</script>";
    fakes.strings->entries["StatusDetailMsg5"] = "<b onmouseover=x>In position</b>";
    auto record = recordedRun(false);
    auto report = checkup::makeReport(record, checkup::Thresholds{});
    // 0xFF occurs nowhere in valid UTF-8. The page is expected to carry U+FFFD in its place, the
    // bytes EF BF BD checked below.
    report.verdicts[0].notes.push_back(platform::verbatim("bad byte \xff here & <there>"));
    // The quote and bracket in front would close an attribute and its tag if the note were ever
    // written into one unescaped.
    report.verdicts[1].notes.push_back(platform::verbatim("Overload\"><img src=x onerror=alert(1)>"));

    const std::string html = checkup::reportHtml(report);
    // Searches the whole page, so the report can't have a script or an image of its own either.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;load&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("<li>&lt;b onmouseover=x&gt;In position&lt;/b&gt;</li>"), std::string::npos)
        << "the status after, decoded";
    EXPECT_NE(html.find("bad byte \xEF\xBF\xBD here &amp; &lt;there&gt;"), std::string::npos);
    EXPECT_NE(html.find("Overload&quot;&gt;&lt;img src=x"), std::string::npos);
    // `src="` is searched with its quote because the escaped note above legitimately leaves
    // `src=x` in the page as text. "http:" also rules out a namespace declaration on the plot; SVG
    // inside an HTML page needs none.
    for (const char* outside : {"http:", "https:", "src=\"", "href=", "url(", "@import"}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
    EXPECT_EQ(std::count(html.begin(), html.end(), '\0'), 0);
    EXPECT_NE(html.find("<svg"), std::string::npos);
}

TEST(CheckupReport, PlotWriterEscapesItsTextsAndSurvivesEmptyAndFlatSeries) {
    // Markup sits in the title, the axis texts, a series name and a colour. The first series is
    // flat (5 and 5), so its value range is 0 and a plain division by it would give nan or inf;
    // the second has no points to take a range from.
    checkup::PlotFigure figure{"<t>", "x&", "\"y\"", 300, 120, {{"a<b", "red\" onload=\"x", {{0, 5}, {1, 5}}, true}, {"empty", "#000", {}, false}}};
    const std::string svg = checkup::svgPlot(figure);
    EXPECT_EQ(svg.find("<t>"), std::string::npos);
    // The colour's quote must not end its attribute: once it is escaped, the raw `onload="` can't
    // appear.
    EXPECT_EQ(svg.find("onload=\""), std::string::npos);
    EXPECT_NE(svg.find("a&lt;b"), std::string::npos);
    // Looks through the whole drawing, so the figure's own texts must not contain these letters,
    // nor "inf".
    EXPECT_EQ(svg.find("nan"), std::string::npos) << "a flat series still has a scale";
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST(CheckupReport, FileNamesCarryTheServoAndTheTime) {
    using namespace std::chrono;
    // A UTC time: 20:15:03 has to appear as 201503 whatever time zone the test runs in. The servo
    // number is written without padding, as 1 and 253 show.
    const sys_seconds time = sys_days{year{2026} / 12 / 18} + hours{20} + minutes{15} + seconds{3};
    EXPECT_EQ(checkup::reportFileName(1, time, "html"), "checkup-servo1-20261218-201503.html");
    EXPECT_EQ(checkup::reportFileName(253, time, "json"), "checkup-servo253-20261218-201503.json");
}

}  // namespace
}  // namespace kestrel::test
