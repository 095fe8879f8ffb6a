#pragma once
// Reading a number from a field's text the way a text field reads its leading
// integer: leading blanks are skipped, then an optional sign and the digits up to the
// first other character count; a text that does not begin with a number gives 0, and
// a number beyond the range gives the nearest limit.

#include <cstdint>
#include <string_view>

namespace kestrel::protocol {

std::int32_t leadingInt32(std::string_view text);
std::int64_t leadingInt64(std::string_view text);

// The leading decimal number as a float (a size text such as "13.5pt"); 0 when the
// text does not begin with a number.
float leadingFloat(std::string_view text);

}  // namespace kestrel::protocol
