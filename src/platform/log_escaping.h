#pragma once
// Log lines carry texts from outside (port names from the port folders, bytes off the
// line, file names). A newline or a terminal control sequence in such a text must not
// start a second, forged line or repaint the reader's terminal, so every line is
// written with its control characters made visible.

#include <string>

namespace kestrel::platform {

// `text` with every control character replaced by a visible escape: \n, \r and \t
// by those two-character forms, the other C0 controls and DEL by \xHH, and the C1
// controls (U+0080 to U+009F, as UTF-8) by \u00HH. Everything else, backslashes and
// UTF-8 text included, stays as it is.
std::string escapeControlCharacters(const std::string& text);

}  // namespace kestrel::platform
