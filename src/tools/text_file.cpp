#include "tools/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text_format.h"

namespace kestrel::tools {

namespace fs = std::filesystem;

using platform::localized;

namespace {

std::string systemError() { return std::strerror(errno); }

// The number of continuation bytes a lead byte announces, or -1 for a byte that
// cannot start a character.
int continuationCount(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

// The range the first continuation byte must lie in: narrower after E0, ED, F0 and
// F4, which is what rules out overlong forms, surrogates and values past U+10FFFF.
bool firstContinuationFits(unsigned char lead, unsigned char next) {
    switch (lead) {
        case 0xE0: return next >= 0xA0 && next <= 0xBF;
        case 0xED: return next >= 0x80 && next <= 0x9F;
        case 0xF0: return next >= 0x90 && next <= 0xBF;
        case 0xF4: return next >= 0x80 && next <= 0x8F;
        default: return next >= 0x80 && next <= 0xBF;
    }
}

}  // namespace

bool isValidUtf8(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int more = continuationCount(lead);
        if (more < 0) return false;
        for (int k = 1; k <= more; ++k) {
            if (i + static_cast<std::size_t>(k) >= bytes.size()) return false;
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            const bool fits = k == 1 ? firstContinuationFits(lead, next) : (next >= 0x80 && next <= 0xBF);
            if (!fits) return false;
        }
        i += 1 + static_cast<std::size_t>(more);
    }
    return true;
}

TextFileRead readUtf8File(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        if (fs::exists(path, ec)) return {std::nullopt, localized("reason_not_regular_file")};
        return {std::nullopt, ec ? ec.message() : localized("reason_no_such_file")};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, systemError()};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return {std::nullopt, systemError()};
    std::string text = bytes.str();
    if (!isValidUtf8(text)) return {std::nullopt, localized("reason_not_utf8")};
    return {std::move(text), {}};
}

std::string writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return systemError();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) return systemError();
    return {};
}

}  // namespace kestrel::tools
