/*
 * Builds kestrel-cli's help from one table of commands and a few fixed blocks of prose. usageText
 * walks the whole table and has listing lay out each row in two columns, while commandHelp picks
 * one row by name and gives its longer text. Both get the synopsis from synopsisAfter, which
 * indents continuation lines to suit the prefix it is given. Line breaks are set by hand in the
 * table: the code splits and indents at them but wraps nothing. Nothing is printed here; the
 * caller gets a string.
 */
#include "cli/help_text.h"

#include <string_view>
#include <vector>

namespace kestrel::cli {

namespace {

// One row of the table. The synopsis has to begin with the name, because the continuation indent
// is counted from the name's length. The texts end without a line break: the functions below add
// it, and one more would show up as an extra blank line.
struct CommandHelp {
    const char* name;
    // What follows "kestrel-cli" for this command; a line break continues it on the
    // next line, under the first word after the command's name.
    const char* synopsis;
    // One line or a few, for the command list.
    const char* summary;
    // What `COMMAND --help` says besides the synopsis.
    const char* details;
    // When true, commandHelp appends kItems after the details.
    bool takesItems;  // whether the list of item names belongs to its help
};

// The order here is the order of the command list in --help. commandHelp takes the first row whose
// name matches, so a name should stand here once. A row only gives a command its help; main finds
// the code to run through findCommand.
constexpr CommandHelp kCommands[] = {
    {"ports", "ports", "list the usable serial ports",
     "Lists the usable serial ports (USB adapters) by the names the editor shows, with\n"
     "their device and, when known, the USB vendor and product.",
     false},
    {"detect", "detect", "how many servos answer (0, 1, more than one)",
     "Asks the controller how many servos answer on its bus: 0, 1, or more than one.\n"
     "Exits 4 unless exactly one answers.",
     false},
    {"read", "read [ITEM|NAME ...]", "read all twenty items, or the ones named",
     "Reads all twenty items, or the ones named, and prints each one's number, name,\n"
     "value and unit; the status error and detail bytes come with their messages.",
     true},
    {"write", "write NAME=VALUE ...", "check every value, then write each one",
     "Checks every value against the editor's ranges first (nothing is sent when one\n"
     "is out of range), then writes each one and waits for its acknowledgement.\n"
     "Items 16 to 20 are read only.",
     true},
    {"set-id", "set-id N", "give the one servo on the bus the ID N and read it back",
     "Gives the one servo on the bus the ID N (0 to 253) and reads it back. Refuses\n"
     "when no servo or more than one answers.",
     false},
    {"move", "move POS", "move to a position, 0 to 1023",
     "Moves the servo to position POS, 0 to 1023 over 300 degrees.", false},
    {"position", "position", "read the present position", "Reads the servo's present position (0 to 1023).", false},
    {"relax", "relax", "release the torque", "Releases the servo's torque: it can be turned by hand.", false},
    {"reboot", "reboot", "reboot the servo", "Reboots the servo and waits for the controller to confirm it.", false},
    {"reset", "reset --yes", "reset the servo to its factory settings",
     "Resets the servo to its factory settings, its ID included. Refuses without\n"
     "--yes.",
     false},
    {"backup", "backup FILE", "save the fifteen settings to FILE (JSON)",
     "Saves the fifteen settings to FILE as JSON: the snapshot export format\n"
     "(\"format\": \"kestrel-snapshots\") with one snapshot, which restore and the\n"
     "editor's Snapshots window read. The file is replaced only once the new one is\n"
     "complete; a folder that is not there is a file error (exit status 7), found\n"
     "before the servo is asked for anything.",
     false},
    {"restore", "restore FILE [--dry-run]",
     "write the settings saved in FILE; --dry-run only\n"
     "prints what would change",
     "Writes the settings saved in FILE that differ from the servo's, the ID last, and\n"
     "reads them back. Every saved value is checked first: a file that is not a backup\n"
     "is refused (exit status 2) and one that cannot be read is a file error (7).\n"
     "With --dry-run it only prints what would change.",
     false},
    {"monitor", "monitor [--rate HZ] [--count N]",
     "position and live values as CSV lines until\n"
     "interrupted (Ctrl+C) or N samples are taken",
     "Prints the position and the live values as CSV lines, HZ times a second (10),\n"
     "until interrupted (Ctrl+C) or N samples are taken. The columns are the live\n"
     "monitor's export: time_s,position,load,temperature,voltage,error,detail.",
     false},
    {"checkup",
     "checkup [--range A:B] [--steps N] [--band N]\n"
     "[--settle-timeout S] [--hold S]\n"
     "[--json FILE] [--html FILE]",
     "check the servo's health: read it, sweep it through\n"
     "N positions from A to B (default 200:824, 5 steps),\n"
     "hold the last one S seconds (5), judge settle time,\n"
     "tracking, load, temperature, status bits and voltage;\n"
     "save the report as JSON and/or HTML (a folder gets a\n"
     "file named after the servo and the time); Ctrl+C\n"
     "cancels and leaves the servo where it stands",
     "Checks the servo's health in one run: reads the twenty items, sends the servo to\n"
     "N positions from A to B (never beyond them) and waits at each until it rests\n"
     "within --band units (8) or --settle-timeout seconds pass (5), holds the last one\n"
     "for --hold seconds (5) and reads the status again. Progress goes to stderr, the\n"
     "verdicts to stdout. --json FILE (after the command) and --html FILE save the\n"
     "report; a folder gets a file named after the servo and the start time. Exits 1\n"
     "when a check fails. Ctrl+C cancels (exit status 6): nothing more is sent, the\n"
     "servo stays where it stands, and nothing of the cut-short run is called a pass.",
     false},
    {"doctor", "doctor",
     "check the whole path to the servo, one step after\n"
     "the other: the adapters, access to the port, the\n"
     "udev rule, ModemManager and brltty, programs that\n"
     "hold the port, the latency timer, the board and the\n"
     "servo; each step says pass, warn or FAIL, what it\n"
     "saw and what fixes it",
     "The connection doctor. Checks the whole path from you to the servo and says for\n"
     "each step pass, warn or FAIL, what it saw and the command or action that fixes\n"
     "it: the USB serial adapters (names, drivers, USB ids); whether you may open the\n"
     "port (its group and mode; a group joined since you logged in); Kestrel's udev\n"
     "rule, installed and in effect (udevadm info); ModemManager and brltty; other\n"
     "programs that have the port open, locked or not; the latency timer; the board's\n"
     "start (--settle), how many servos answer, and the fastest of three reads as a\n"
     "ratio to the 4.95 ms the line needs. A step that cannot be checked warns. With\n"
     "--json one object holds every step. Exits 0 when every step passed, 1 with a\n"
     "warning, 3 with a failure before the board, and for the board's steps 3 (the\n"
     "port), 4 (no servo or more than one), 5 (no answer) or 1 (an error reply).",
     false},
};

constexpr std::string_view kUsageLine = "Usage: kestrel-cli [--port NAME|PATH] [--timeout MS] [--json] COMMAND ...\n";

// The defaults (1000 and 5000 ms) are only words here: when one changes, this text has to change
// with it.
constexpr std::string_view kOptions =
    "Options:\n"
    "  --port NAME|PATH   the port, by its name in `ports` or a device path; without\n"
    "                     it, the one usable port there is\n"
    "  --port-dir DIR     also look for ports in DIR (repeatable; KESTREL_PORT_DIR too)\n"
    "  --timeout MS       how long to wait for each answer (default 1000)\n"
    "  --settle MS        how long the controller may take to answer after its port\n"
    "                     opens (default 5000); the first answer ends the wait\n"
    "  --json             print one JSON object per command (after checkup, --json\n"
    "                     FILE names its report file: put the flag before checkup)\n"
    "  --help, --version  (COMMAND --help: that command's own help)\n";

// Written out by hand, whereas itemNamed takes the names from the parameter map, so a renamed item
// has to be changed here too. The misspelt max_tempertaure is the key that read and the JSON
// print; corrected here, the help would no longer match the output.
constexpr std::string_view kItems =
    "Items: numbers 1 to 20 or the names that read prints and JSON uses (a setting's\n"
    "short name in brackets works too): sid, ack_policy, alarm_led_policy,\n"
    "torque_policy, max_tempertaure (maxtemp; max_temperature, spelt right, too),\n"
    "min_voltage (minvolt), max_voltage (maxvolt), max_load (maxload), kp, ki, kd,\n"
    "over_temperature (overtemp), over_voltage (overvolt), over_load (overload),\n"
    "calibration_angle (calangle), status_error, status_detail, present_voltage,\n"
    "present_temperature, present_load. `kestrel-cli read` lists them with their\n"
    "values; man kestrel-cli says what each one means.\n";

// The numbers repeat the ExitStatus enum, where ServoError and Warning share 1, and have to follow
// it.
constexpr std::string_view kExitStatus =
    "Exit status: 0 done, 1 the servo or the controller reported an error, 2 usage\n"
    "(or a file that is not a backup), 3 port error, 4 no servo or more than one,\n"
    "5 time-out, 6 cancelled (a check-up or the doctor), 7 file error (a file cannot\n"
    "be read, or cannot be written where it was asked for); checkup exits 1 when a\n"
    "check fails; doctor exits 0 when every step passed, 1 with a warning, 3 with a\n"
    "failure before the board, 4 or 5 when the board finds no servo or more than\n"
    "one, or does not answer.\n";

// How many characters stand before each summary line. A larger value lengthens every line of the
// list, as nothing is wrapped.
constexpr std::size_t kSummaryColumn = 27;

// Splits at line breaks without copying: the views point into `text`, which has to outlive them.
// There is at least one element, so a caller may use front(): an empty text gives one empty line,
// "a\nb" gives two lines, and a text ending in a line break gives an empty last one.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const auto end = text.find('\n', start);
        // With no further line break the count is npos, which makes substr take the rest.
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// The synopsis after `prefix`, its continuation lines under the command's first word.
std::string synopsisAfter(std::string_view prefix, const CommandHelp& command) {
    // The extra 1 is the blank after the name. For checkup after two blanks this is 2 + 7 + 1 =
    // 10, after "Usage: kestrel-cli " it is 19 + 7 + 1 = 27, so "[--settle-timeout S]" stands
    // under "[--range A:B]" in both.
    const std::string indent(prefix.size() + std::string_view(command.name).size() + 1, ' ');
    std::string out(prefix);
    bool first = true;
    for (const auto line : linesOf(command.synopsis)) {
        // The line break goes before each line but the first, so the result ends without one and
        // the caller decides what follows.
        out += (first ? "" : "\n" + indent) + std::string(line);
        first = false;
    }
    return out;
}

// Lays out one command for the list. A short synopsis shares its line with the start of the
// summary; one that is too long or has several lines stands alone, with the whole summary below
// it.
std::string listing(const CommandHelp& command) {
    std::string out = synopsisAfter("  ", command);
    auto summary = linesOf(command.summary);
    // Strictly less leaves at least one blank between the columns and keeps the unsigned
    // subtraction below from wrapping around. "  restore FILE [--dry-run]" has 26 characters and
    // just fits, with one blank; monitor's line has 33 and does not.
    const bool fits = out.find('\n') == std::string::npos && out.size() < kSummaryColumn;
    out += fits ? std::string(kSummaryColumn - out.size(), ' ') + std::string(summary.front()) : "";
    out += "\n";
    // Starts at 1 when the first summary line is already out, so that it is not printed twice.
    for (std::size_t i = fits ? 1 : 0; i < summary.size(); ++i) {
        out += std::string(kSummaryColumn, ' ') + std::string(summary[i]) + "\n";
    }
    return out;
}

}  // namespace

std::string usageText() {
    std::string out(kUsageLine);
    out += "\nSets up and tests a servo through the controller board on a serial port.\n\nCommands:\n";
    for (const auto& command : kCommands) out += listing(command);
    // Each block ends with its own line break, so one more between them makes a blank line.
    out += "\n" + std::string(kOptions) + "\n" + std::string(kItems) + "\n" + std::string(kExitStatus);
    return out;
}

std::optional<std::string> commandHelp(const std::string& name) {
    for (const auto& command : kCommands) {
        // The whole name has to match, case included; abbreviations are not accepted.
        if (name != command.name) continue;
        std::string out = synopsisAfter("Usage: kestrel-cli ", command) + "\n\n" + command.details + "\n";
        if (command.takesItems) out += "\n" + std::string(kItems);
        out += "\nThe options every command takes (--port, --port-dir, --timeout, --settle,\n"
               "--json) and the exit statuses: kestrel-cli --help.\n";
        return out;
    }
    // main turns this into the usage error for an unknown command.
    return std::nullopt;
}

}  // namespace kestrel::cli
