#pragma once
// The words in which the program's file readers (snapshot files, check-up reports,
// the snapshot store) say what is wrong with a file: the field or line, then the
// problem, "snapshots[0].settings.\"8\": 600 is outside 0~512". Field names are the
// file's own and stay as they are; the words around them follow the language.

#include <cstdint>
#include <string>

#include "platform/message.h"

namespace kestrel::protocol::file_problem {

// "WHERE: PROBLEM".
platform::Message at(const std::string& where, const platform::Message& problem);
platform::Message at(const platform::Message& where, const platform::Message& problem);

platform::Message missing();
platform::Message unknownField();
platform::Message expectedObject();
platform::Message expectedList();
platform::Message expectedText();
platform::Message expectedNumber();
platform::Message expectedWholeNumber();
platform::Message expectedTrueOrFalse();
platform::Message numberTooLarge();
// "expected WHAT", for a value the file must hold as it stands ("\"kestrel-snapshots\"").
platform::Message expected(const std::string& what);
// "expected a UTC time such as EXAMPLE".
platform::Message expectedUtcTime(const std::string& example);
// "VALUE is outside LOW~HIGH".
platform::Message outside(const std::string& value, const std::string& low, const std::string& high);
// "version VERSION is not supported (this Kestrel reads version SUPPORTED)".
platform::Message unsupportedVersion(std::int64_t version, int supported);
// "line L, column C".
platform::Message lineColumn(std::size_t line, std::size_t column);
// Text that is not JSON, with the JSON parser's own words on it (in English, which
// the English form shows as they stand).
platform::Message notJson(const std::string& parserWords);
// The JSON parser's exception message ("[json.exception.parse_error.101] parse error
// at line 3, column 5: syntax error ..."), from the line on, the place in the user's
// words.
platform::Message jsonParseError(const std::string& parserMessage);

}  // namespace kestrel::protocol::file_problem
