// The command lines of kestrel and kestrel-sim: the options as parsed, and the real
// programs started with no display at all, where --help, --version and every mistake
// must be answered without Qt ever looking for a screen.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/command_line.h"

namespace kestrel::app {
namespace {

// Checks command lines at two levels. The first test passes argument lists to parseCommandLine in
// this process and inspects the CommandLine it returns; the second starts the built programs
// through a shell and compares their exit status and output. Both run from tables, so a new case
// is one more row. The last test writes a settings file, starts kestrel with a language it has no
// table for, and compares the file's bytes afterwards. The tests that start programs share
// runWithoutDisplay, which removes the display variables so that the results do not depend on the
// desktop the tests run on.
struct ParseCase {
    std::vector<std::string> args;
    std::string error;  // a part of the error text; empty when the line is good
    // The loop calls this only for a row whose error is empty, and then only if it is set; the
    // refusal rows pass nullptr, which makes an empty std::function.
    std::function<void(const CommandLine&)> check;
};

TEST(CommandLine, ParsesEachOptionAndRefusesMistakes) {
    const std::vector<ParseCase> cases = {
        {{}, "", [](const CommandLine& o) { EXPECT_FALSE(o.simulate || o.help || o.version || o.language); }},
        {{"--lang", "zh-Hant"}, "", [](const CommandLine& o) { EXPECT_EQ(o.language, "zh-Hant"); }},
        {{"--lang=en"}, "", [](const CommandLine& o) { EXPECT_EQ(o.language, "en"); }},
        {{"--port-dir=/tmp/a", "--port-dir", "/tmp/b"}, "",
         [](const CommandLine& o) { EXPECT_EQ(o.portDirs, (std::vector<std::string>{"/tmp/a", "/tmp/b"})); }},
        {{"--simulate"}, "", [](const CommandLine& o) { EXPECT_TRUE(o.simulate); }},
        {{"--simulate", "--connect", "usb-kestrel-sim"}, "",
         [](const CommandLine& o) { EXPECT_EQ(o.connect, "usb-kestrel-sim"); }},
        {{"--connect=/dev/ttyUSB0"}, "", [](const CommandLine& o) { EXPECT_EQ(o.connect, "/dev/ttyUSB0"); }},
        {{}, "", [](const CommandLine& o) { EXPECT_FALSE(o.connect); }},
        {{"--log", "frames"}, "", [](const CommandLine& o) { EXPECT_EQ(o.logLevel, "frames"); }},
        {{"--log=quiet"}, "", [](const CommandLine& o) { EXPECT_EQ(o.logLevel, "quiet"); }},
        {{"--help"}, "", [](const CommandLine& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, "", [](const CommandLine& o) { EXPECT_TRUE(o.help); }},
        {{"--version"}, "", [](const CommandLine& o) { EXPECT_TRUE(o.version); }},
        // Qt's own window-system options are left for Qt.
        {{"-platform", "offscreen", "-style", "Fusion", "--simulate"}, "",
         [](const CommandLine& o) { EXPECT_TRUE(o.simulate); }},
        {{"--frobnicate"}, "Unknown option 'frobnicate'", nullptr},
        {{"--lang"}, "Missing value after '--lang'", nullptr},
        {{"--port-dir"}, "Missing value after '--port-dir'", nullptr},
        {{"--connect"}, "Missing value after '--connect'", nullptr},
        {{"--log", "loud"}, "--log takes frames, normal or quiet", nullptr},
        {{"stray"}, "unexpected argument 'stray'", nullptr},
    };
    for (const auto& c : cases) {
        // The parser gets the program's name first, as in argv, so the rows hold only what the
        // user types after it.
        std::vector<std::string> args{"kestrel"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandLine parsed = parseCommandLine(args);
        const std::string shown = ::testing::PrintToString(c.args);
        if (c.error.empty()) {
            EXPECT_FALSE(parsed.error) << shown << ": " << parsed.error.value_or("");
            if (c.check) c.check(parsed);
        } else {
            // ASSERT, because the next line dereferences the error and needs it to hold a value.
            ASSERT_TRUE(parsed.error) << shown;
            EXPECT_NE(parsed.error->find(c.error), std::string::npos) << shown << ": " << *parsed.error;
        }
    }
}

struct ProgramRun {
    // The exit code, or -1 when the pipe could not be opened or the shell did not exit normally.
    // Real exit codes run from 0 to 255, so -1 cannot be mistaken for one.
    int status;
    std::string output;  // stdout and stderr together
};

// Runs `command` with no display of any kind in its environment.
ProgramRun runWithoutDisplay(const std::string& command) {
    // env -u drops the variables for the child alone. popen reads stdout only, so 2>&1 is needed
    // to catch what goes to stderr. The shell splits the command at spaces, which is how "--log
    // loud" becomes two arguments.
    const std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + command + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string output;
    std::array<char, 4096> buffer{};
    // The element size passed to fread is 1, so this counts bytes, and the last, partly filled
    // buffer is appended at its true length.
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
    // The pipe is read to its end first: a child blocked on a full pipe would never exit, and
    // pclose waits for that exit. The result is a wait status, which still has to be unpacked into
    // an exit code.
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct ProgramCase {
    std::string program;
    std::string args;
    int status;
    // May stand anywhere in the output, so two rows can check different lines of the same --help
    // text.
    std::string shows;
};

TEST(CommandLine, ProgramsAnswerWithoutADisplay) {
    const std::string kestrel = KESTREL_BIN_DIR "/kestrel";
    const std::string sim = KESTREL_BIN_DIR "/kestrel-sim";
    // Status 0 means answered, 2 a refused command line, 1 a good one that found no display. So
    // zh_TW.UTF-8 ending in 1 rather than 2 shows that the language was accepted.
    const std::vector<ProgramCase> cases = {
        {kestrel, "--help", 0, "Usage: kestrel [options]"},
        {kestrel, "--help", 0, "--port-dir <DIR>"},
        {kestrel, "--version", 0, "kestrel " KESTREL_PROJECT_VERSION "\n"},
        {kestrel, "--frobnicate", 2, "kestrel: Unknown option 'frobnicate'."},
        {kestrel, "--lang", 2, "kestrel: Missing value after '--lang'."},
        {kestrel, "--log loud", 2, "--log takes frames, normal or quiet"},
        {kestrel, "--simulate", 1, "kestrel: no display to open a window on"},
        {kestrel, "--lang fr", 2, "kestrel: no strings table 'fr' (there are: en, zh-Hant)"},
        {kestrel, "--lang ../en", 2, "kestrel: no strings table '../en'"},
        // A locale name whose language has a table is read as that table.
        {kestrel, "--lang zh_TW.UTF-8", 1, "kestrel: no display to open a window on"},
        {sim, "--help", 0, "usage: kestrel-sim [options]"},
        {sim, "--version", 0, "kestrel-sim " KESTREL_PROJECT_VERSION "\n"},
        {sim, "--frobnicate", 2, "kestrel-sim: unknown option --frobnicate"},
        {sim, "--servos", 2, "kestrel-sim: --servos needs a value"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runWithoutDisplay(c.program + " " + c.args);
        EXPECT_EQ(run.status, c.status) << c.program << " " << c.args << ":\n" << run.output;
        EXPECT_NE(run.output.find(c.shows), std::string::npos) << c.program << " " << c.args << ":\n" << run.output;
    }
}

TEST(CommandLine, ALanguageWithoutATableLeavesTheRememberedOneAlone) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString settings = config.filePath("org.kestrel.Kestrel/settings.conf");
    // QFile does not create missing directories, so the parent has to exist before the open.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    const QByteArray remembered = "[interface]\nlanguage=zh-Hant\n";
    {
        // The inner scope closes the file, and so flushes it, before the program starts; otherwise
        // the text could still sit in QFile's buffer.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(remembered);
    }
    const ProgramRun run = runWithoutDisplay("env XDG_CONFIG_HOME=" + config.path().toStdString() + " " +
                                             KESTREL_BIN_DIR "/kestrel --lang fr");
    EXPECT_EQ(run.status, 2) << run.output;
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares bytes, so even a rewrite that kept zh-Hant but changed the layout would fail.
    EXPECT_EQ(file.readAll(), remembered);
}

}  // namespace
}  // namespace kestrel::app
