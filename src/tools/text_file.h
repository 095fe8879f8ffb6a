#pragma once
// Whole-file reads and writes for the converter and the file utility. A file is read
// only when it is a readable regular file holding valid UTF-8; every failure comes
// back with a reason the user can act on.

#include <optional>
#include <string>

namespace kestrel::tools {

struct TextFileRead {
    std::optional<std::string> text;  // no value when the file could not be used
    std::string error;                // why, when there is no text
};

// Reads the file at `path` and checks that its bytes are UTF-8.
TextFileRead readUtf8File(const std::string& path);

// Replaces the contents of the file at `path` with `text`. Returns the empty text on
// success, else the reason it failed.
std::string writeTextFile(const std::string& path, const std::string& text);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool isValidUtf8(const std::string& bytes);

}  // namespace kestrel::tools
