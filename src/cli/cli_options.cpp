/*
 * Turns the words of the command line into an Invocation, or reports the first error. One pass
 * sends words that begin with "--" to the option code, takes the first other word as the command
 * and keeps the rest as its arguments. An option that needs a value may use up the next word, so
 * the position in the list is shared by the parser's methods. An option that does not suit the
 * command is still accepted here.
 */
#include "cli/cli_options.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace kestrel::cli {

namespace {

// Takes the whole text as one number or gives nothing: "12" gives 12, while "12ms", " 12", "+12",
// an empty text and a number too large for the type are refused. from_chars ignores the locale, so
// the decimal mark is a point.
template <typename Number>
std::optional<Number> parseNumber(const std::string& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Splits "--name=value" into its two parts.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string& arg) {
    // Only the first '=' splits, so "--html=a=b.html" gives "--html" and "a=b.html". "--html="
    // gives an empty value, which is not the same as none.
    const auto equals = arg.find('=');
    if (equals == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

// Holds a reference to the words, so the list must outlive the parser. i_ is the word being read;
// whoever uses up a further word moves it on, or run() would read that word again.
class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    ParsedCommandLine run() {
        ParsedCommandLine out;
        for (i_ = 0; i_ < args_.size() && !out.error; ++i_) {
            const std::string& arg = args_[i_];
            // A bare "--" and words with a single dash, such as "-x", are not options; they become
            // the command or an argument.
            if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
                out.error = option(out.invocation, arg);
            } else if (out.invocation.command.empty()) {
                out.invocation.command = arg;
            } else {
                out.invocation.arguments.push_back(arg);
            }
        }
        return out;
    }

private:
    // The value of an option: after '=' or the next word.
    std::optional<std::string> value(const std::string& name, const std::optional<std::string>& inline_value,
                                     std::optional<std::string>* error) {
        if (inline_value) return inline_value;
        // The next word is taken whatever it looks like, so "--settle -5" reaches the range check
        // and is refused there.
        if (i_ + 1 < args_.size()) return args_[++i_];
        *error = fmt::format("{} needs a value", name);
        return std::nullopt;
    }

    // Returns the error text, or nothing once *out is set. Both ends of the range are allowed.
    std::optional<std::string> milliseconds(const std::string& name, const std::string& text,
                                            std::chrono::milliseconds* out) {
        const auto number = parseNumber<long>(text);
        if (!number || *number < 0 || *number > 3'600'000) {
            return fmt::format("{} takes milliseconds from 0 to 3600000, not \"{}\"", name, text);
        }
        *out = std::chrono::milliseconds(*number);
        return std::nullopt;
    }

    // Returns the error text, or nothing when the option was stored. Flags come first because they
    // take no value; the options after them all need one.
    std::optional<std::string> option(Invocation& inv, const std::string& arg) {
        const auto split = splitOption(arg);
        const std::string& name = split.first;
        const std::optional<std::string>& inlineValue = split.second;
        std::optional<std::string> error;
        const auto flag = [&](bool* target) -> std::optional<std::string> {
            if (inlineValue) return fmt::format("{} takes no value", name);
            *target = true;
            return std::nullopt;
        };
        if (name == "--help") return flag(&inv.help);
        if (name == "--version") return flag(&inv.version);
        if (name == "--json") {
            // After checkup, --json with a word that is not an option names the report.
            const bool reportFile =
                inv.command == "checkup" &&
                (inlineValue || (i_ + 1 < args_.size() && args_[i_ + 1].rfind("--", 0) != 0));
            // So "checkup --json out.json" names a file, while "--json checkup" sets the flag
            // because no command has been read yet, and "checkup --json --steps 5" sets it because
            // an option follows.
            if (!reportFile) return flag(&inv.json);
            inv.jsonReport = inlineValue ? *inlineValue : args_[++i_];
            if (inv.jsonReport->empty()) return std::string("--json needs a file name");
            return std::nullopt;
        }
        if (name == "--yes") return flag(&inv.yes);
        if (name == "--dry-run") return flag(&inv.dryRun);

        static constexpr const char* kValued[] = {"--port",  "--port-dir", "--timeout", "--settle",
                                                  "--rate",  "--count",    "--range",   "--steps",
                                                  "--band",  "--settle-timeout", "--hold", "--html"};
        // Unknown names are turned away before value() runs, which would otherwise use up the next
        // word or complain of a missing value. A name added to the list needs its own branch
        // below, since the last else reads whatever is left as --count.
        if (std::none_of(std::begin(kValued), std::end(kValued), [&](const char* known) { return name == known; })) {
            return fmt::format("unknown option {}", name);
        }
        const auto text = value(name, inlineValue, &error);
        if (!text) return error;
        if (name == "--port") {
            if (text->empty()) return std::string("--port needs a port name or path");
            inv.port = *text;
        } else if (name == "--port-dir") {
            inv.portFolders.push_back(*text);
        } else if (name == "--timeout") {
            if (auto bad = milliseconds(name, *text, &inv.timeout)) return bad;
            // milliseconds() lets 0 through, which --settle may have but the wait for an answer
            // may not.
            if (inv.timeout.count() == 0) return std::string("--timeout must be at least 1 ms");
        } else if (name == "--settle") {
            return milliseconds(name, *text, &inv.settle);
        } else if (name == "--rate") {
            const auto rate = parseNumber<double>(*text);
            // from_chars reads "inf" and "nan" as doubles, and nan would pass both comparisons, so
            // isfinite has to stop it.
            if (!rate || !std::isfinite(*rate) || *rate <= 0 || *rate > 1000) {
                return fmt::format("--rate takes samples per second, more than 0 and at most 1000, not \"{}\"", *text);
            }
            inv.rate = *rate;
        } else if (name == "--range" || name == "--steps" || name == "--band" || name == "--settle-timeout" ||
                   name == "--hold" || name == "--html") {
            return checkupOption(inv, name, *text);
        } else {
            const auto count = parseNumber<long>(*text);
            if (!count || *count < 1) return fmt::format("--count takes a whole number of at least 1, not \"{}\"", *text);
            inv.count = *count;
        }
        return std::nullopt;
    }

    // The check-up's options, read as numbers; the plan's own check judges them.
    static std::optional<std::string> checkupOption(Invocation& inv, const std::string& name, const std::string& text) {
        if (name == "--html") {
            if (text.empty()) return std::string("--html needs a file name");
            inv.htmlReport = text;
        } else if (name == "--range") {
            const auto colon = text.find(':');
            // Without a colon both halves stay empty, so one test covers every bad form. "200:824"
            // gives 200 and 824, "200:" fails on its empty half, and "824:200" is accepted because
            // the order is not judged here.
            const auto low = colon == std::string::npos ? std::nullopt : parseNumber<int>(text.substr(0, colon));
            const auto high = colon == std::string::npos ? std::nullopt : parseNumber<int>(text.substr(colon + 1));
            if (!low || !high) return fmt::format("--range takes LOW:HIGH positions such as 200:824, not \"{}\"", text);
            inv.range = std::make_pair(*low, *high);
        } else if (name == "--steps" || name == "--band") {
            const auto number = parseNumber<int>(text);
            if (!number) return fmt::format("{} takes a whole number, not \"{}\"", name, text);
            (name == "--steps" ? inv.steps : inv.band) = *number;
        } else {
            const auto seconds = parseNumber<double>(text);
            if (!seconds || !std::isfinite(*seconds)) return fmt::format("{} takes seconds, not \"{}\"", name, text);
            (name == "--hold" ? inv.hold : inv.settleTimeout) = *seconds;
        }
        return std::nullopt;
    }

    const std::vector<std::string>& args_;
    std::size_t i_ = 0;
};

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) { return Parser(args).run(); }

}  // namespace kestrel::cli
