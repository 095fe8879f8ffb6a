/*
 * Turns each kind of file problem into a Message made of a text key, an English form and the
 * values for its "%@" marks. Texts and numbers go in as verbatim values, while at joins a place
 * and a problem that are Messages themselves. jsonParseError is the one that has to take a text
 * apart, and it rebuilds the result from lineColumn, notJson and at.
 */
#include "protocol/file_problems.h"

#include <cstdio>
#include <string_view>

namespace kestrel::protocol::file_problem {

using platform::Message;
using platform::message;
using platform::verbatim;

Message at(const std::string& where, const Message& problem) { return at(verbatim(where), problem); }

Message at(const Message& where, const Message& problem) { return message("file_problem_at", "%@: %@", {where, problem}); }

Message missing() { return message("file_problem_missing", "missing"); }
Message unknownField() { return message("file_problem_unknown_field", "unknown field"); }
Message expectedObject() { return message("file_problem_expected_object", "expected an object"); }
Message expectedList() { return message("file_problem_expected_list", "expected a list"); }
Message expectedText() { return message("file_problem_expected_text", "expected a text"); }
Message expectedNumber() { return message("file_problem_expected_number", "expected a number"); }
Message expectedWholeNumber() { return message("file_problem_expected_whole_number", "expected a whole number"); }
Message expectedTrueOrFalse() { return message("file_problem_expected_true_or_false", "expected true or false"); }
Message numberTooLarge() { return message("file_problem_number_too_large", "the number is too large"); }

Message expected(const std::string& what) { return message("file_problem_expected", "expected %@", {verbatim(what)}); }

Message expectedUtcTime(const std::string& example) {
    return message("file_problem_expected_utc_time", "expected a UTC time such as %@", {verbatim(example)});
}

Message outside(const std::string& value, const std::string& low, const std::string& high) {
    // The values fill the marks from left to right: "600", "0" and "512" give "600 is outside
    // 0~512".
    return message("file_problem_outside", "%@ is outside %@~%@", {verbatim(value), verbatim(low), verbatim(high)});
}

Message unsupportedVersion(std::int64_t version, int supported) {
    return message("file_problem_unsupported_version", "version %@ is not supported (this Kestrel reads version %@)",
                   {verbatim(std::to_string(version)), verbatim(std::to_string(supported))});
}

Message lineColumn(std::size_t line, std::size_t column) {
    return message("file_problem_line_column", "line %@, column %@",
                   {verbatim(std::to_string(line)), verbatim(std::to_string(column))});
}

Message notJson(const std::string& parserWords) { return message("file_problem_not_json", "%@", {verbatim(parserWords)}); }

Message jsonParseError(const std::string& parserMessage) {
    static constexpr std::string_view kLead = "parse error at ";
    std::string what = parserMessage;
    // Drops everything up to the place, or, without that lead, just the bracketed exception name.
    // A text with neither is kept whole.
    if (const auto cut = what.find(kLead); cut != std::string::npos) {
        what = what.substr(cut + kLead.size());
    } else if (const auto bracket = what.find("] "); bracket != std::string::npos) {
        what = what.substr(bracket + 2);
    }
    std::size_t line = 0, column = 0;
    int used = 0;
    if (std::sscanf(what.c_str(), "line %zu, column %zu: %n", &line, &column, &used) == 2 && used > 0) {
        return at(lineColumn(line, column), notJson(what.substr(static_cast<std::size_t>(used))));
    }
    // Without a line and column the remaining words stand alone, with no place in front.
    return notJson(what);
}

}  // namespace kestrel::protocol::file_problem
