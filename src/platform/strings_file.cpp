#include "platform/strings_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/text_format.h"

namespace kestrel::platform {
namespace {

// A small scanner over the file text that knows the current line.
class Scanner {
public:
    explicit Scanner(const std::string& text) : text_(text) {
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;  // UTF-8 byte order mark
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    int line() const { return line_; }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void advance() {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }

    // Skips blanks and comments. Returns false for a comment that never closes.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else if (text_.compare(pos_, 2, "//") == 0) {
                while (!atEnd() && peek() != '\n') advance();
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                const auto close = text_.find("*/", pos_ + 2);
                if (close == std::string::npos) return false;
                while (pos_ < close + 2) advance();
            } else {
                return true;
            }
        }
        return true;
    }

    // Reads a quoted string; the opening quote is at the current position. A line
    // break before the closing quote counts as an unterminated string.
    bool readQuoted(std::string& out, std::string& error) {
        advance();  // opening quote
        out.clear();
        while (!atEnd()) {
            const char c = peek();
            if (c == '"') {
                advance();
                return true;
            }
            if (c == '\n') break;
            if (c == '\\') {
                advance();
                if (atEnd()) break;
                const char e = peek();
                switch (e) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case '\'': out += '\''; break;
                    case '\n': error = "unterminated text"; return false;
                    default: out += '\\'; out += e; break;
                }
                advance();
                continue;
            }
            out += c;
            advance();
        }
        error = "unterminated text";
        return false;
    }

    // Moves past the end of the current line (recovery after a bad entry).
    void skipLine() {
        while (!atEnd() && peek() != '\n') advance();
        if (!atEnd()) advance();
    }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

StringsParseResult parseStringsText(const std::string& text) {
    StringsParseResult result;
    Scanner in(text);
    while (true) {
        if (!in.skipSpaceAndComments()) {
            result.problems.push_back({in.line(), "comment is never closed"});
            break;
        }
        if (in.atEnd()) break;

        const int entryLine = in.line();
        std::string key, value, error;
        // After a bad entry, parsing resumes on the next line: at the token the
        // scanner already stands on when the fault showed only on a later line (a
        // missing ';' before the next entry), otherwise after the rest of this line.
        auto fail = [&](const std::string& message) {
            result.problems.push_back({entryLine, message});
            if (in.line() == entryLine) in.skipLine();
        };

        if (in.peek() != '"') { fail("expected a quoted key"); continue; }
        if (!in.readQuoted(key, error)) { fail(error + " in key"); continue; }
        if (!in.skipSpaceAndComments() || in.peek() != '=') { fail("expected '=' after the key"); continue; }
        in.advance();
        if (!in.skipSpaceAndComments() || in.peek() != '"') { fail("expected a quoted value"); continue; }
        if (!in.readQuoted(value, error)) { fail(error + " in value"); continue; }
        if (!in.skipSpaceAndComments() || in.peek() != ';') { fail("expected ';' after the value"); continue; }
        in.advance();
        result.entries[key] = value;
    }
    return result;
}

FileStringsTable FileStringsTable::load(const std::string& path) {
    auto table = read(path);
    return table ? std::move(*table) : FileStringsTable{};
}

std::optional<FileStringsTable> FileStringsTable::read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    // A folder opens as a stream too; reading it then fails.
    if (!file || !(content << file.rdbuf()) || file.bad()) {
        logAs(LogDetail::Problem, "Strings file {} cannot be read", path);
        return std::nullopt;
    }
    auto parsed = parseStringsText(content.str());
    for (const auto& problem : parsed.problems) {
        logAs(LogDetail::Problem, "Strings file {}:{}: {}; entry skipped", path, problem.line, problem.message);
    }
    if (parsed.entries.empty()) {
        logAs(LogDetail::Problem, "Strings file {} holds no entry", path);
        return std::nullopt;
    }
    return FileStringsTable(std::move(parsed.entries));
}

std::string FileStringsTable::localized(const std::string& key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? key : it->second;
}

std::string languageForLocale(const std::string& locale) {
    auto starts = [&](const char* prefix) { return locale.rfind(prefix, 0) == 0; };
    if (starts("zh")) return "zh-Hant";  // the only Chinese table is Traditional Chinese
    return "en";
}

std::string environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "en";
}

std::string stringsPath(const std::string& resourceDir, const std::string& language) {
    return resourceDir + "/strings/" + language + ".lproj/Localizable.strings";
}

}  // namespace kestrel::platform
