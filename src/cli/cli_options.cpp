#include "cli/cli_options.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace kestrel::cli {

const char* const kUsage =
    "Usage: kestrel-cli [--port NAME|PATH] [--timeout MS] [--json] COMMAND ...\n"
    "\n"
    "Sets up and tests a servo through the controller board on a serial port.\n"
    "\n"
    "Commands:\n"
    "  ports                    list the usable serial ports\n"
    "  detect                   how many servos answer (0, 1, more than one)\n"
    "  read [ITEM|NAME ...]     read all twenty items, or the ones named\n"
    "  write NAME=VALUE ...     check every value, then write each one\n"
    "  set-id N                 give the one servo on the bus the ID N and read it back\n"
    "  move POS                 move to a position, 0 to 1023\n"
    "  position                 read the present position\n"
    "  relax                    release the torque\n"
    "  reboot                   reboot the servo\n"
    "  reset --yes              reset the servo to its factory settings\n"
    "  backup FILE              save the fifteen settings to FILE (JSON)\n"
    "  restore FILE [--dry-run] write the settings saved in FILE; --dry-run only\n"
    "                           prints what would change\n"
    "  monitor [--rate HZ] [--count N]\n"
    "                           position and live values as CSV lines until\n"
    "                           interrupted (Ctrl+C) or N samples are taken\n"
    "  checkup [--range A:B] [--steps N] [--band N] [--settle-timeout S] [--hold S]\n"
    "          [--json FILE] [--html FILE]\n"
    "                           check the servo's health: read it, sweep it through\n"
    "                           N positions from A to B (default 200:824, 5 steps),\n"
    "                           hold the last one S seconds (5), judge settle time,\n"
    "                           tracking, load, temperature, status bits and voltage;\n"
    "                           save the report as JSON and/or HTML (a folder gets a\n"
    "                           file named after the servo and the time); Ctrl+C\n"
    "                           cancels and leaves the servo where it stands\n"
    "\n"
    "Options:\n"
    "  --port NAME|PATH   the port, by its name in `ports` or a device path; without\n"
    "                     it, the one usable port there is\n"
    "  --port-dir DIR     also look for ports in DIR (repeatable; KESTREL_PORT_DIR too)\n"
    "  --timeout MS       how long to wait for each answer (default 1000)\n"
    "  --settle MS        how long the controller may take to answer after its port\n"
    "                     opens (default 5000); the first answer ends the wait\n"
    "  --json             print one JSON object per command (after checkup, --json\n"
    "                     FILE names its report file: put the flag before checkup)\n"
    "  --help, --version\n"
    "\n"
    "Items: numbers 1 to 20 or names: sid, ack_policy, alarm_led_policy,\n"
    "torque_policy, max_tempertaure (maxtemp), min_voltage (minvolt), max_voltage\n"
    "(maxvolt), max_load (maxload), kp, ki, kd, over_temperature (overtemp),\n"
    "over_voltage (overvolt), over_load (overload), calibration_angle (calangle),\n"
    "status_error, status_detail, present_voltage, present_temperature, present_load.\n"
    "\n"
    "Exit status: 0 done, 1 the servo or the controller reported an error, 2 usage,\n"
    "3 port error, 4 no servo or more than one, 5 time-out, 6 check-up cancelled;\n"
    "checkup exits 1 when a check fails.\n";

namespace {

template <typename Number>
std::optional<Number> parseNumber(const std::string& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Splits "--name=value" into its two parts.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string& arg) {
    const auto equals = arg.find('=');
    if (equals == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    ParsedCommandLine run() {
        ParsedCommandLine out;
        for (i_ = 0; i_ < args_.size() && !out.error; ++i_) {
            const std::string& arg = args_[i_];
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
        if (i_ + 1 < args_.size()) return args_[++i_];
        *error = fmt::format("{} needs a value", name);
        return std::nullopt;
    }

    std::optional<std::string> milliseconds(const std::string& name, const std::string& text,
                                            std::chrono::milliseconds* out) {
        const auto number = parseNumber<long>(text);
        if (!number || *number < 0 || *number > 3'600'000) {
            return fmt::format("{} takes milliseconds from 0 to 3600000, not \"{}\"", name, text);
        }
        *out = std::chrono::milliseconds(*number);
        return std::nullopt;
    }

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
            if (inv.timeout.count() == 0) return std::string("--timeout must be at least 1 ms");
        } else if (name == "--settle") {
            return milliseconds(name, *text, &inv.settle);
        } else if (name == "--rate") {
            const auto rate = parseNumber<double>(*text);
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
