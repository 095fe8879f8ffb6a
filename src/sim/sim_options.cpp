/*
 * Reads the argument list into SimOptions in one pass, without printing or throwing. The first
 * problem is stored as a message and ends the loop, so options may be half filled when an error is
 * set. Help and version are only flags, which the caller must check along with the error before
 * using the options. The default link is worked out after the loop, once it is known whether one
 * was given.
 */
#include "sim/sim_options.h"

#include <cmath>
#include <cstdlib>

#include "platform/serial/port_folders.h"
#include "protocol/mcu_contract.h"

namespace kestrel::sim {

// The ranges are written out as text here and in the error messages, while the checks use the
// protocol constants, so a change to one needs the other.
const char* const kSimUsage =
    "usage: kestrel-sim [options]\n"
    "A simulated controller board with a servo behind it, on a pseudo-terminal.\n"
    "  --link PATH           where the port appears (default $XDG_RUNTIME_DIR/kestrel/ports/usb-kestrel-sim)\n"
    "  --servos 0|1|2        servos on the bus (2: two or more); default 1\n"
    "  --wire-time           pace bytes as a 115200 baud line would, both directions\n"
    "  --split               send every reply in two writes with a short gap\n"
    "  --error ITEM          answer the read of ITEM (1..20) with an error reply; repeatable\n"
    "  --not-connected       answer with the single byte 0x00 (no servo connected)\n"
    "  --unplug-after SECS   pull the port after SECS seconds and exit\n"
    "  --fault FAULT         give the servo a fault; repeatable:\n"
    "                        stuck=POS  the output stops for good at POS (0..1023)\n"
    "                        slow       it moves at a tenth of the speed\n"
    "                        load=N     the load reads N (0..255) whatever it does\n"
    "                        hot        it heats up quickly under load\n"
    "  -h, --help            show this help and exit\n"
    "  -v, --version         show the version and exit\n"
    "Each frame received and sent is logged to stderr: \"RX ff 05 91 01 fe\", \"TX ...\".\n";

namespace {

// The whole text must be used up: "12x" is refused, though strtol lets leading blanks and a sign
// through. A number too large for long comes back as the largest or smallest long, which the
// callers' range checks turn down.
std::optional<long> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return value;
}

// Takes in one --fault value; the problem when it is not one.
std::optional<std::string> addFault(const std::string& text, ServoFaults& faults) {
    // Without an equals sign, substr() takes the whole text as the name and there is no value.
    // "stuck=300" splits into "stuck" and "300"; "slow=" has an empty value, which is not the same
    // as none.
    const auto equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const std::optional<std::string> value =
        equals == std::string::npos ? std::nullopt : std::optional<std::string>(text.substr(equals + 1));
    // A missing, malformed or out-of-range value all come back empty, so each fault needs just one
    // message.
    const auto number = [&](long low, long high) -> std::optional<int> {
        const auto n = value ? wholeNumber(*value) : std::nullopt;
        if (!n || *n < low || *n > high) return std::nullopt;
        return static_cast<int>(*n);
    };
    if (name == "stuck") {
        // A later stuck or load replaces an earlier one, while different faults add up in the same
        // struct.
        faults.stuckAt = number(protocol::kMinPosition, protocol::kMaxPosition);
        if (!faults.stuckAt) return std::string("--fault stuck=POS takes a position from 0 to 1023");
    } else if (name == "load") {
        faults.load = number(0, 255);
        if (!faults.load) return std::string("--fault load=N takes a load from 0 to 255");
    } else if ((name == "slow" || name == "hot") && !value) {
        (name == "slow" ? faults.slow : faults.hot) = true;
    } else {
        // Also reached by "slow=1" and "hot=1", since those two take no value.
        return "unknown fault \"" + text + "\" (stuck=POS, slow, load=N, hot)";
    }
    return std::nullopt;
}

}  // namespace

ParsedOptions parseSimOptions(const std::vector<std::string>& args, const char* runtimeDir) {
    ParsedOptions parsed;
    auto& options = parsed.options;
    bool linkGiven = false;
    // Starts at 1 because args[0] is the program name.
    for (std::size_t i = 1; i < args.size() && !parsed.error; ++i) {
        const std::string& arg = args[i];
        // Moves `i` on, so that the loop does not read the value as an option. The next argument
        // is taken whatever it looks like: "--link --split" makes "--split" the path. With none
        // left it sets the error, and the caller's branch is skipped.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 < args.size()) return args[++i];
            parsed.error = arg + " needs a value";
            return std::nullopt;
        };
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--version" || arg == "-v") {
            parsed.version = true;
        } else if (arg == "--link") {
            if (auto v = value()) {
                options.link = *v;
                linkGiven = !v->empty();
                if (!linkGiven) parsed.error = "--link needs a path";
            }
        } else if (arg == "--servos") {
            if (auto v = value()) {
                const auto n = wholeNumber(*v);
                if (!n || *n < 0 || *n > 2) parsed.error = "--servos takes 0, 1 or 2";
                else options.servos = static_cast<int>(*n);
            }
        } else if (arg == "--wire-time") {
            options.wireTime = true;
        } else if (arg == "--split") {
            options.split = true;
        } else if (arg == "--error") {
            if (auto v = value()) {
                const auto n = wholeNumber(*v);
                // The range goes past the settings to the status items, so their reads can be made
                // to fail too.
                if (!n || *n < protocol::item::FirstSetting || *n > protocol::item::Last)
                    parsed.error = "--error takes an item from 1 to 20";
                else options.errorItems.insert(static_cast<int>(*n));
            }
        } else if (arg == "--fault") {
            // addFault() returns nothing on success, which leaves the error empty; no earlier
            // error can be lost, since the loop runs only while there is none.
            if (auto v = value()) parsed.error = addFault(*v, options.faults);
        } else if (arg == "--not-connected") {
            options.notConnected = true;
        } else if (arg == "--unplug-after") {
            if (auto v = value()) {
                char* end = nullptr;
                const double seconds = std::strtod(v->c_str(), &end);
                // strtod also accepts "inf" and "nan" and turns 1e999 into infinity, so the finite
                // test is needed besides the sign test. Fractions such as 2.5 and zero are
                // accepted.
                if (v->empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0)
                    parsed.error = "--unplug-after takes a number of seconds";
                else options.unplugAfter = seconds;
            }
        } else {
            parsed.error = "unknown option " + arg;
        }
    }
    // Looked up only when the simulator is going to run, so --help and --version work without
    // XDG_RUNTIME_DIR, and so does an explicit --link.
    if (!parsed.error && !parsed.help && !parsed.version && !linkGiven) {
        const auto folder = platform::serial::defaultPortFolder(runtimeDir);
        if (!folder) parsed.error = "XDG_RUNTIME_DIR is not set: give the port's place with --link PATH";
        else options.link = *folder + "/usb-kestrel-sim";
    }
    return parsed;
}

}  // namespace kestrel::sim
