/*
 * Walks the text byte by byte and copies whatever it does not escape, so the bytes of other UTF-8
 * sequences pass through unchanged.
 */
#include "platform/log_escaping.h"

#include <fmt/format.h>

namespace kestrel::platform {

namespace {

// Takes an unsigned char because a signed one would make bytes from 0x80 up negative, and so below
// 0x20.
bool isC0OrDelete(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The second byte of a two-byte UTF-8 sequence C2 80 .. C2 9F (a C1 control).
bool isC1Pair(const std::string& text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string escapeControlCharacters(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isC1Pair(text, i)) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (isC0OrDelete(c)) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace kestrel::platform
