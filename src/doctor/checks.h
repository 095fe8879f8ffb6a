#pragma once
// The doctor's checks, one function each, in the order the path runs from the user
// to the servo. Each looks at the facts of the run and says what it saw and, where
// something is wrong, what fixes it.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "doctor/board_line.h"
#include "doctor/check_result.h"
#include "doctor/facts.h"

namespace kestrel::doctor {

CheckResult checkAdapters(Facts& facts);
CheckResult checkAccess(Facts& facts);
CheckResult checkUdevRule(Facts& facts);
CheckResult checkModemManager(Facts& facts);
CheckResult checkBrltty(Facts& facts);
CheckResult checkHolders(Facts& facts);
CheckResult checkLatency(Facts& facts);

struct BoardTiming {
    std::chrono::milliseconds settle{5000};   // how long the board may take to start
    std::chrono::milliseconds timeout{1000};  // how long each answer may take
    std::function<bool()> cancelled;          // the run is being stopped
};

// The board and the servo (detection through the open line), then the reply time of
// one read exchange: two results.
std::vector<CheckResult> checkBoard(Facts& facts, BoardLine& line, const BoardTiming& timing);

// The time a read exchange needs on the line at 115200 baud, in ms (4.95).
double lineTimeOfReadMs();

// Shared by the checks.
CheckResult resultFor(const std::string& id, Mark mark, std::string seen, std::string fix = {});
// A check that needs a port when there is none: it says so, as a warning.
CheckResult notRun(const std::string& id);
// `format` (from the strings table) with its "%@" marks filled in order.
std::string fill(const std::string& format, const std::vector<std::string>& values);
// Texts joined with `separator`, empty ones left out.
std::string joined(const std::vector<std::string>& texts, const std::string& separator = " ");

}  // namespace kestrel::doctor
