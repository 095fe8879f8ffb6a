// The JSON form of a check-up report: written in the order a person reads it, read
// back strictly. Every field is checked for its type and range, and the first
// problem is reported with the field's path; a file with any problem gives no
// report at all.

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

#include "checkup/checkup_report.h"
#include "protocol/file_problems.h"
#include "protocol/mcu_contract.h"
#include "protocol/settings_snapshot.h"

namespace kestrel::checkup {

using ordered = nlohmann::ordered_json;
using nlohmann::json;

namespace {

// ---- writing ----

template <typename T>
ordered optional(const std::optional<T>& value) {
    // An absent value is written as an explicit null and not left out, because Field::object
    // refuses an object that lacks a member. Both branches are built as `ordered` so that the
    // conditional has a single type.
    return value ? ordered(*value) : ordered(nullptr);
}

// The counterpart of readLive, which insists on exactly these members, so a change to one needs
// the same change in the other. The library turns a braced list of name and value pairs into an
// object.
ordered liveJson(const std::optional<LiveValues>& live) {
    if (!live) return nullptr;
    return {{"error", live->errorByte},
            {"detail", live->detailByte},
            {"voltage", live->voltage},
            {"temperature", live->temperature},
            {"load", live->load}};
}

// readPlan lists the same names and refuses both extra and missing ones, so a new plan field has
// to be added in both places.
ordered planJson(const CheckupPlan& plan) {
    return {{"low", plan.low},
            {"high", plan.high},
            {"steps", plan.steps},
            {"settleBand", plan.settleBand},
            {"settleTimeout", plan.settleTimeout},
            {"holdSeconds", plan.holdSeconds},
            {"pollInterval", plan.pollInterval},
            {"liveInterval", plan.liveInterval}};
}

// The thresholds' fields, named once for writing and reading.
const std::vector<std::pair<const char*, double Thresholds::*>>& thresholdFields() {
    // Built on the first call and shared from then on, which is why a reference can be returned.
    // Each entry pairs a JSON name with a pointer to a member, so one new line here covers
    // writing, the check for unknown names and reading.
    static const std::vector<std::pair<const char*, double Thresholds::*>> fields = {
        {"settleWarn", &Thresholds::settleWarn},
        {"settleFail", &Thresholds::settleFail},
        {"trackingWarn", &Thresholds::trackingWarn},
        {"trackingFail", &Thresholds::trackingFail},
        {"loadWarn", &Thresholds::loadWarn},
        {"loadFail", &Thresholds::loadFail},
        {"temperatureRiseWarn", &Thresholds::temperatureRiseWarn},
        {"temperatureRiseFail", &Thresholds::temperatureRiseFail},
        {"temperatureMax", &Thresholds::temperatureMax},
        {"voltageMin", &Thresholds::voltageMin},
        {"voltageMax", &Thresholds::voltageMax},
        {"voltageMargin", &Thresholds::voltageMargin},
    };
    return fields;
}

ordered thresholdsJson(const Thresholds& thresholds) {
    ordered out = ordered::object();
    // `thresholds.*field` picks the member that the table entry points to. The object keeps the
    // order of insertion, so the file follows the order of the table.
    for (const auto& [name, field] : thresholdFields()) out[name] = thresholds.*field;
    return out;
}

// The counterpart of readStep. The four measurements that may be absent become null, and the rest
// have a value in any case.
ordered stepJson(const StepResult& step) {
    return {{"target", step.target},
            {"sentAt", step.sentAt},
            {"settled", step.settled},
            {"settleTime", step.settleTime},
            {"finalPosition", optional(step.finalPosition)},
            {"finalError", optional(step.finalError)},
            {"maxLoad", optional(step.maxLoad)},
            {"maxTemperature", optional(step.maxTemperature)},
            {"ended", step.ended}};
}

// Written even when no hold took place, with `started` false, because readReport requires the
// member and readHold does not accept null.
ordered holdJson(const HoldResult& hold) {
    return {{"started", hold.started},
            {"done", hold.done},
            {"target", hold.target},
            {"start", hold.start},
            {"end", hold.end},
            {"loadStart", optional(hold.loadStart)},
            {"loadEnd", optional(hold.loadEnd)},
            {"temperatureStart", optional(hold.temperatureStart)},
            {"temperatureEnd", optional(hold.temperatureEnd)},
            {"maxPositionError", optional(hold.maxPositionError)}};
}

// Uses the English form of the texts, so the file does not depend on the language of the program.
// These values serve whoever reads the file; readReport does not take them back into a report.
ordered verdictJson(const Verdict& verdict) {
    return {{"check", checkId(verdict.check)},
            {"grade", gradeName(verdict.grade)},
            {"value", optional(verdict.value)},
            {"measured", verdict.measured.english},
            {"limits", verdict.limits.english},
            {"notes", platform::inEnglish(verdict.notes)}};
}

// ---- reading ----

namespace problem = protocol::file_problem;
using platform::Message;
using platform::verbatim;

// Carries the first problem out of any depth of reading to readReportJson, which turns it into a
// result. It has no base class, so a handler for standard exceptions would not catch it.
struct FieldError {
    Message problem;
};

// Being noreturn lets callers use it as the end of a branch, for example before dereferencing an
// optional that has just been found empty.
[[noreturn]] void fieldError(const std::string& field, const Message& problem) {
    throw FieldError{problem::at(field, problem)};
}

// A problem that already names its field ("low: ..."), inside the object at `path`.
[[noreturn]] void nestedError(const std::string& path, const Message& problem) {
    // Joins with a dot and not as a new field name: path "plan" and problem "low: ..." give
    // "plan.low: ...". Going through fieldError would put the whole path in front as a separate
    // name.
    throw FieldError{verbatim(path + ".") + problem};
}

// A template so that signed, unsigned and floating values keep their own form in the message: for
// 300 in a range of 0 to 255 it passes on "300", "0" and "255".
Message outside(auto value, auto low, auto high) {
    return problem::outside(fmt::format("{}", value), fmt::format("{}", low), fmt::format("{}", high));
}

// A JSON value and the path that names it in error texts.
class Field {
public:
    Field(const json& value, std::string path) : value_(value), path_(std::move(path)) {}

    const json& value() const { return value_; }
    const std::string& path() const { return path_; }
    bool isNull() const { return value_.is_null(); }

    // An object holding exactly the members `known`, each of them present.
    const Field& object(std::initializer_list<const char*> known) const {
        // This test has to come first, as the loops below look for members by name and that makes
        // sense for an object alone.
        if (!value_.is_object()) fail(problem::expectedObject());
        // Unknown names are looked for before missing ones, so a misspelt "stpes" is reported as
        // an unknown field and not as a missing "steps", which points straight at the typing
        // error.
        for (const auto& entry : value_.items()) {
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return entry.key() == k; })) {
                fieldError(child(entry.key()), problem::unknownField());
            }
        }
        for (const char* key : known) {
            if (!value_.contains(key)) fieldError(child(key), problem::missing());
        }
        return *this;
    }
    // Call object() first: at() throws the library's own exception when the key is absent, and
    // that message does not carry the path. The new Field refers to the value inside the document
    // and copies nothing but the path.
    Field operator[](const char* key) const { return Field(value_.at(key), child(key)); }

    // Gives each element a path with its index from 0, so a fault in the third step is reported
    // under "steps[2]". An empty array gives an empty vector and is no error.
    std::vector<Field> list() const {
        if (!value_.is_array()) fail(problem::expectedList());
        std::vector<Field> items;
        for (std::size_t i = 0; i < value_.size(); ++i) items.emplace_back(value_[i], fmt::format("{}[{}]", path_, i));
        return items;
    }

    // Both bounds are inclusive. A number written with a fraction, even 3.0, is stored as floating
    // point and is refused here.
    std::int64_t integer(std::int64_t low, std::int64_t high) const {
        if (!value_.is_number_integer()) fail(problem::expectedWholeNumber());
        // Large unsigned values are caught before the conversion to a signed type:
        // 18446744073709551615 would turn into -1 and could slip into a range that includes it.
        // The cast relies on `high` not being negative.
        if (value_.is_number_unsigned() && value_.get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
            fail(outside(value_.get<std::uint64_t>(), low, high));
        }
        const auto number = value_.get<std::int64_t>();
        if (number < low || number > high) fail(outside(number, low, high));
        return number;
    }
    // The bounds are ints, so whatever passes the range check fits and the cast loses nothing.
    int integer32(int low, int high) const { return static_cast<int>(integer(low, high)); }
    // Null stands for an absent value. A member that is left out altogether has already been
    // refused by object().
    std::optional<int> optionalInteger(int low, int high) const {
        if (isNull()) return std::nullopt;
        return integer32(low, high);
    }
    // Accepts whole numbers as well as fractions. The test for a finite value is separate because
    // NaN compares false with both bounds and would otherwise pass.
    double number(double low, double high) const {
        if (!value_.is_number()) fail(problem::expectedNumber());
        const double number = value_.get<double>();
        if (!std::isfinite(number) || number < low || number > high) fail(outside(number, low, high));
        return number;
    }
    bool boolean() const {
        if (!value_.is_boolean()) fail(problem::expectedTrueOrFalse());
        return value_.get<bool>();
    }
    std::string text() const {
        if (!value_.is_string()) fail(problem::expectedText());
        return value_.get<std::string>();
    }

    [[noreturn]] void fail(const Message& problem) const { fieldError(path_, problem); }

private:
    // The top level has an empty path, so its members are named "plan" and not ".plan"; one level
    // down the name becomes "plan.low".
    std::string child(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // A reference into the parsed document, which must outlive each Field made from it.
    // readReportJson keeps the document in a local variable for the whole reading.
    const json& value_;
    std::string path_;
};

// Sample times and step times: seconds since the start; a week is far beyond any run.
constexpr double kMaxSeconds = 7 * 24 * 3600.0;
// The upper bound for the servo id and for the live readings, each of which must fit one byte.
constexpr int kMaxByte = 255;
// Errors between a target and a reported position.
constexpr int kMaxError = protocol::kMaxPosition - protocol::kMinPosition;

// Holds a required position to the protocol's range, both ends included; optionalPosition applies
// the same range but lets null through.
int position(const Field& field) { return field.integer32(protocol::kMinPosition, protocol::kMaxPosition); }
std::optional<int> optionalPosition(const Field& field) {
    return field.optionalInteger(protocol::kMinPosition, protocol::kMaxPosition);
}

// Null means that the reading was not taken and is a valid value here, unlike an object with a
// member missing.
std::optional<LiveValues> readLive(const Field& field) {
    if (field.isNull()) return std::nullopt;
    field.object({"error", "detail", "voltage", "temperature", "load"});
    // The braces fill LiveValues by position, not by name. The five values are read as the same
    // type, so swapping two of them would compile and quietly exchange their meaning.
    return LiveValues{field["error"].integer32(0, kMaxByte), field["detail"].integer32(0, kMaxByte),
                      field["voltage"].integer32(0, kMaxByte), field["temperature"].integer32(0, kMaxByte),
                      field["load"].integer32(0, kMaxByte)};
}

// The ranges given here are deliberately wide and settle just the type and the size of each
// number. The real limits of a plan come from planProblem, which looks at the finished plan as a
// whole.
CheckupPlan readPlan(const Field& field) {
    field.object({"low", "high", "steps", "settleBand", "settleTimeout", "holdSeconds", "pollInterval", "liveInterval"});
    CheckupPlan plan;
    plan.low = field["low"].integer32(INT32_MIN, INT32_MAX);
    plan.high = field["high"].integer32(INT32_MIN, INT32_MAX);
    plan.steps = field["steps"].integer32(INT32_MIN, INT32_MAX);
    plan.settleBand = field["settleBand"].integer32(INT32_MIN, INT32_MAX);
    plan.settleTimeout = field["settleTimeout"].number(-kMaxSeconds, kMaxSeconds);
    plan.holdSeconds = field["holdSeconds"].number(-kMaxSeconds, kMaxSeconds);
    plan.pollInterval = field["pollInterval"].number(-kMaxSeconds, kMaxSeconds);
    plan.liveInterval = field["liveInterval"].number(-kMaxSeconds, kMaxSeconds);
    // Within this statement `problem` is the variable and hides the namespace alias of the same
    // name. Its text already names the plan's field, so it goes to nestedError and not to
    // fieldError.
    if (auto problem = planProblem(plan)) nestedError(field.path(), *problem);
    return plan;
}

// Does the same work as Field::object, unknown names first and then missing ones, but takes the
// names from the table, which an initializer list cannot be built from at run time.
Thresholds readThresholds(const Field& field) {
    if (!field.value().is_object()) field.fail(problem::expectedObject());
    Thresholds thresholds;
    for (const auto& entry : field.value().items()) {
        const auto& fields = thresholdFields();
        if (std::none_of(fields.begin(), fields.end(), [&](const auto& f) { return entry.key() == f.first; })) {
            fieldError(field.path() + "." + entry.key(), problem::unknownField());
        }
    }
    // Checks for presence and loads in one pass. The range from 0 to 1e9 keeps out negative and
    // absurd values; how the thresholds fit together is judged afterwards, once the whole set is
    // loaded.
    for (const auto& [name, member] : thresholdFields()) {
        if (!field.value().contains(name)) fieldError(field.path() + "." + name, problem::missing());
        thresholds.*member = field[name].number(0, 1e9);
    }
    if (auto problem = thresholdsProblem(thresholds)) nestedError(field.path(), *problem);
    return thresholds;
}

// The keys are item numbers written as text. Null means the settings were not read, but an object
// has to hold every item from 1 to kItemCount.
std::optional<ItemValues> readSettings(const Field& field) {
    if (field.isNull()) return std::nullopt;
    if (!field.value().is_object()) field.fail(problem::expectedObject());
    for (const auto& entry : field.value().items()) {
        bool known = false;
        // Compares texts and not numbers, so "7" is accepted while "07" or "7.0" is reported as
        // not being an item.
        for (int n = 1; n <= kItemCount; ++n) known = known || entry.key() == std::to_string(n);
        if (!known) {
            fieldError(fmt::format("{}.\"{}\"", field.path(), entry.key()),
                       platform::message("checkup_report_not_an_item", "not an item (1 to 20)"));
        }
    }
    ItemValues values{};
    // The path is made by hand to put the key in quotes, as in settings."7", and the Field is
    // built directly because operator[] would name it settings.7.
    for (int n = 1; n <= kItemCount; ++n) {
        const std::string key = std::to_string(n);
        const std::string path = fmt::format("{}.\"{}\"", field.path(), n);
        if (!field.value().contains(key)) fieldError(path, problem::missing());
        // Register values are two bytes at most; the calibration angle is signed.
        values[static_cast<std::size_t>(n - 1)] = Field(field.value().at(key), path).integer32(-32768, 65535);
    }
    return values;
}

StepResult readStep(const Field& field) {
    field.object({"target", "sentAt", "settled", "settleTime", "finalPosition", "finalError", "maxLoad",
                  "maxTemperature", "ended"});
    StepResult step;
    step.target = position(field["target"]);
    step.sentAt = field["sentAt"].number(0, kMaxSeconds);
    step.settled = field["settled"].boolean();
    step.settleTime = field["settleTime"].number(0, kMaxSeconds);
    step.finalPosition = optionalPosition(field["finalPosition"]);
    // This error carries a sign, so its range runs to kMaxError in both directions. The hold's
    // largest error has no sign and starts at 0.
    step.finalError = field["finalError"].optionalInteger(-kMaxError, kMaxError);
    step.maxLoad = field["maxLoad"].optionalInteger(0, kMaxByte);
    step.maxTemperature = field["maxTemperature"].optionalInteger(0, kMaxByte);
    step.ended = field["ended"].boolean();
    return step;
}

// All ten members are required even when the hold never started, so `target` has to be a valid
// position in that case too.
HoldResult readHold(const Field& field) {
    field.object({"started", "done", "target", "start", "end", "loadStart", "loadEnd", "temperatureStart",
                  "temperatureEnd", "maxPositionError"});
    HoldResult hold;
    hold.started = field["started"].boolean();
    hold.done = field["done"].boolean();
    hold.target = position(field["target"]);
    hold.start = field["start"].number(0, kMaxSeconds);
    hold.end = field["end"].number(0, kMaxSeconds);
    hold.loadStart = field["loadStart"].optionalInteger(0, kMaxByte);
    hold.loadEnd = field["loadEnd"].optionalInteger(0, kMaxByte);
    hold.temperatureStart = field["temperatureStart"].optionalInteger(0, kMaxByte);
    hold.temperatureEnd = field["temperatureEnd"].optionalInteger(0, kMaxByte);
    hold.maxPositionError = field["maxPositionError"].optionalInteger(0, kMaxError);
    return hold;
}

// Target, position and live may each be null. The braces fill Sample by position and are evaluated
// from left to right, so the first bad member in this order is the one reported.
Sample readSample(const Field& field) {
    field.object({"t", "target", "position", "live"});
    return Sample{field["t"].number(0, kMaxSeconds), optionalPosition(field["target"]), optionalPosition(field["position"]),
                  readLive(field["live"])};
}

// Checks the member names and that each check id is a known one, then drops the entries. The
// verdicts in the file do not reach the report, because makeReport is given just the record and
// the thresholds.
void checkVerdicts(const Field& field) {
    for (const auto& entry : field.list()) {
        entry.object({"check", "grade", "value", "measured", "limits", "notes"});
        const std::string id = entry["check"].text();
        if (std::none_of(std::begin(kAllChecks), std::end(kAllChecks), [&](Check c) { return id == checkId(c); })) {
            entry["check"].fail(platform::message("checkup_report_not_a_check", "\"%@\" is not a check", {verbatim(id)}));
        }
    }
}

// Reads the members in a fixed order and stops at the first problem by throwing. The record is
// local, so a failure halfway leaves nothing behind.
CheckupReport readReport(const json& file) {
    const Field top(file, "");
    // Tested here and not left to object(), because the path is still empty at this level and the
    // message would name no place.
    if (!file.is_object()) fieldError("(top level)", problem::expectedObject());
    top.object({"format", "version", "servoId", "started", "outcome", "plan", "thresholds", "settings", "startPosition",
                "before", "after", "missed", "steps", "hold", "samples", "verdicts"});
    // The type is tested before text() is called, so a format that is a number gets the same
    // message as a wrong text: the one that says which value is expected.
    if (!top["format"].value().is_string() || top["format"].text() != kReportFormat) {
        fieldError("format", problem::expected(fmt::format("\"{}\"", kReportFormat)));
    }
    // The full 64-bit range is allowed so that a version such as 99 gets the message about an
    // unsupported version and not one about a number out of range.
    if (const auto version = top["version"].integer(INT64_MIN, INT64_MAX); version != kReportVersion) {
        fieldError("version", problem::unsupportedVersion(version, kReportVersion));
    }
    CheckupRecord record;
    record.servoId = top["servoId"].integer32(0, kMaxByte);
    const auto started = protocol::parseTakenTime(top["started"].text());
    if (!started) fieldError("started", problem::expectedUtcTime("2026-12-18T20:15:00Z"));
    record.started = *started;
    const auto outcome = outcomeFromName(top["outcome"].text());
    if (!outcome) {
        fieldError("outcome", platform::message("checkup_report_expected_outcome",
                                                "expected running, completed, cancelled or no_answer"));
    }
    record.outcome = *outcome;
    record.plan = readPlan(top["plan"]);
    // Kept apart from the record, since the thresholds belong to the report and say how the
    // measurements are judged, not what was measured.
    const Thresholds thresholds = readThresholds(top["thresholds"]);
    record.settings = readSettings(top["settings"]);
    record.startPosition = optionalPosition(top["startPosition"]);
    record.before = readLive(top["before"]);
    record.after = readLive(top["after"]);
    record.missed = top["missed"].integer32(0, INT32_MAX);
    // The Field made by top["steps"] is gone once list() returns, but the elements refer to the
    // document itself and the vector lives as long as the loop, so nothing dangles.
    for (const auto& step : top["steps"].list()) record.steps.push_back(readStep(step));
    record.hold = readHold(top["hold"]);
    for (const auto& sample : top["samples"].list()) record.samples.push_back(readSample(sample));
    checkVerdicts(top["verdicts"]);
    // Reached once the whole file has been accepted; the report is built anew from the
    // measurements and the file's own thresholds.
    return makeReport(record, thresholds);
}

}  // namespace

// Writes exactly the members that readReport asks for. Adding, renaming or dropping one has to be
// done on both sides, or reading a newly written file fails.
std::string reportJson(const CheckupReport& report) {
    const CheckupRecord& record = report.record;
    // Stays null when the settings were not read, which readSettings turns back into an empty
    // optional.
    ordered settings = nullptr;
    if (record.settings) {
        settings = ordered::object();
        // The ordered type matters here: sorted by text, "10" would come before "2", while this
        // object keeps the items in the order 1, 2, 3.
        for (int n = 1; n <= kItemCount; ++n) settings[std::to_string(n)] = (*record.settings)[static_cast<std::size_t>(n - 1)];
    }
    // Created as an array explicitly, because a default value would be null when there are no
    // steps, and list() refuses null. The same holds for samples and verdicts.
    ordered steps = ordered::array();
    for (const auto& step : record.steps) steps.push_back(stepJson(step));
    ordered samples = ordered::array();
    for (const auto& sample : record.samples) {
        samples.push_back({{"t", sample.time},
                           {"target", optional(sample.target)},
                           {"position", optional(sample.position)},
                           {"live", liveJson(sample.live)}});
    }
    ordered verdicts = ordered::array();
    for (const auto& verdict : report.verdicts) verdicts.push_back(verdictJson(verdict));
    const ordered file = {{"format", kReportFormat},
                          {"version", kReportVersion},
                          {"servoId", record.servoId},
                          {"started", protocol::formatTakenTime(record.started)},
                          {"outcome", outcomeName(record.outcome)},
                          {"plan", planJson(record.plan)},
                          {"thresholds", thresholdsJson(report.thresholds)},
                          {"settings", settings},
                          {"startPosition", optional(record.startPosition)},
                          {"before", liveJson(record.before)},
                          {"after", liveJson(record.after)},
                          {"missed", record.missed},
                          {"steps", steps},
                          {"hold", holdJson(record.hold)},
                          {"samples", samples},
                          {"verdicts", verdicts}};
    // Texts come from the program and its strings tables; replace keeps a stray byte
    // from ever throwing here.
    return file.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n";
}

// Turns failures into results: either the report or the problem is filled in, and the other stays
// empty.
ReportImport readReportJson(std::string_view text) {
    json file;
    try {
        file = json::parse(text.begin(), text.end());
    } catch (const json::exception& error) {
        // Ends the call for text that is not valid JSON, so the second block works with a document
        // that parsed completely.
        return {std::nullopt, problem::jsonParseError(error.what())};
    }
    try {
        // Two kinds of failure can come out of this call: a FieldError names the field that broke
        // a rule, while an exception from the library, such as at() with an absent key, has no
        // path of ours and is passed on in its own words.
        return {readReport(file), std::nullopt};
    } catch (const FieldError& error) {
        return {std::nullopt, error.problem};
    } catch (const json::exception& error) {
        return {std::nullopt, problem::notJson(error.what())};
    }
}

}  // namespace kestrel::checkup
