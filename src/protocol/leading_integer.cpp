/*
 * Parses the number at the start of a text and ignores what follows it. The integer and float
 * readers share one step that skips blanks and takes the sign, then each scans digits from the
 * position it returns. No reader reports failure: text without a number gives 0, and integers
 * beyond the type's range give its nearest limit.
 */
#include "protocol/leading_integer.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace kestrel::protocol {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips leading blanks and reads the sign; returns the position of the first digit.
std::size_t signAndStart(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // May equal the text's size, so callers test the bounds before reading a character.
    return i;
}

template <typename Int>
Int leadingInteger(std::string_view text) {
    bool negative = false;
    std::size_t i = signAndStart(text, negative);
    // Accumulate as a negative number so that the lowest value fits exactly.
    constexpr Int lowest = std::numeric_limits<Int>::min();
    constexpr Int highest = std::numeric_limits<Int>::max();
    Int value = 0;
    bool clamped = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const Int digit = text[i] - '0';
        if (clamped) continue;
        // Tests before multiplying, since signed overflow is undefined. For 32 bits at -214748364,
        // a next digit of 8 passes and lands exactly on -2147483648, while 9 gives a limit of
        // -214748363 and clamps.
        if (value < (lowest + digit) / 10) {
            clamped = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (clamped) return negative ? lowest : highest;
    if (negative) return value;
    // The lowest value has no positive counterpart, so "2147483648" gives 2147483647 instead of
    // overflowing on negation.
    return value == lowest ? highest : static_cast<Int>(-value);
}

}  // namespace

std::int32_t leadingInt32(std::string_view text) { return leadingInteger<std::int32_t>(text); }
std::int64_t leadingInt64(std::string_view text) { return leadingInteger<std::int64_t>(text); }

float leadingFloat(std::string_view text) {
    bool negative = false;
    std::size_t start = signAndStart(text, negative);
    std::size_t end = start;
    while (end < text.size() && isDigit(text[end])) ++end;
    const bool intDigits = end > start;
    if (end < text.size() && text[end] == '.') {
        std::size_t frac = end + 1;
        while (frac < text.size() && isDigit(text[frac])) ++frac;
        // The point counts only with a digit on one side: "5." and ".5" are numbers, while "."
        // leaves the end at the start and gives 0.
        if (intDigits || frac > end + 1) end = frac;
    }
    if (end == start) return 0.0f;
    // An exponent counts only when digits follow it.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exp = end + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
        std::size_t expDigits = exp;
        while (expDigits < text.size() && isDigit(text[expDigits])) ++expDigits;
        // Otherwise the end stays before the letter, so "12em" reads as 12.
        if (expDigits > exp) end = expDigits;
    }
    float value = 0.0f;
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) {
        value = (text[start] == '0' || text[start] == '.') ? 0.0f : std::numeric_limits<float>::max();
    }
    return negative ? -value : value;
}

}  // namespace kestrel::protocol
