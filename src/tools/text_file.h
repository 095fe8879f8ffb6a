#pragma once
// Reading the converter's lists and the headers the browser shows. A file is read
// only when it is a readable regular file holding valid UTF-8; every failure comes
// back with a reason the user can act on. A read may stop after its first bytes, for
// a preview: it then ends before a character that did not fit whole.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "tools/file_identity.h"

namespace kestrel::tools {

constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

struct TextFileRead {
    std::optional<std::string> text;       // no value when the file could not be used
    std::string error;                     // why, when there is no text
    std::int64_t fileSize = 0;             // the whole file's size, when it could be opened
    std::optional<FileIdentity> identity;  // the file that was opened

    // True when the text is only the file's beginning.
    bool isBeginningOnly() const { return text && static_cast<std::int64_t>(text->size()) < fileSize; }
};

// Reads at most `maxBytes` of the file at `path` and checks that they are UTF-8.
TextFileRead readUtf8File(const std::string& path, std::size_t maxBytes = kWholeFile);

// The text without a UTF-8 byte-order mark at its start.
std::string withoutByteOrderMark(std::string text);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool isValidUtf8(const std::string& bytes);

}  // namespace kestrel::tools
