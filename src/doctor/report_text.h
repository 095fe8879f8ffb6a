#pragma once
// The doctor's report as text, a line per check (kestrel-cli's output, and what the
// window copies for a forum post), and as JSON.

#include <nlohmann/json.hpp>

#include <string>

#include "doctor/check_result.h"

namespace kestrel::doctor {

// The mark as the user reads it ("pass", "warn", "FAIL").
std::string markText(Mark mark);
// The mark in JSON: "pass", "warning", "failure".
const char* markKey(Mark mark);

// A heading line with the port, a line per check (its mark, its name, what was seen)
// with the fix on the line below, and a summary line. The columns are as wide as
// the longest mark and check name there can be, so that the lines of one check
// printed as soon as it is done line up with the others.
std::string reportText(const DoctorReport& report);
std::string headingLine(const DoctorReport& report);
// The check's line and, when it has one, its fix line, each ending in a newline.
std::string checkText(const CheckResult& check);
std::string summaryLine(const DoctorReport& report);

// {"port", "device", "checks": [{"check", "title", "mark", "seen", "fix", "measured"}]}
nlohmann::ordered_json reportJson(const DoctorReport& report);

}  // namespace kestrel::doctor
