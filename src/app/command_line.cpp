/*
 * Turns the raw argument vector into a CommandLine and leaves printing and exiting to the caller.
 * Kestrel's own options and Qt's hidden ones go into one parser, the help text is built from it,
 * and only then are the arguments parsed. Mistakes come back as text in `error`, looked for in a
 * fixed order (parser failure, stray argument, bad log level), so one is reported at a time.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QStringList>

#include "platform/posix/syslog_policy.h"

#ifndef KESTREL_VERSION
#define KESTREL_VERSION "unknown"
#endif

namespace kestrel::app {

namespace {

// The options QGuiApplication itself reads and removes from the argument list; they
// are accepted here so that Kestrel can still be started the way any Qt program can.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                       "style", "stylesheet", "qwindowgeometry", "qwindowtitle", "qwindowicon"};
// Kept apart from the list above because these take no value. Were "platform" listed here,
// `-platform offscreen` would leave "offscreen" behind as a stray argument, and parseCommandLine
// would report an error.
const char* const kQtFlagOptions[] = {"reverse"};

void addHiddenQtOptions(QCommandLineParser& parser) {
    for (const char* name : kQtValueOptions) {
        // The non-empty value name is what makes the parser take a value for the option; its
        // wording does not matter, since the option is hidden from the help.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The parser takes the first entry for the program's name and needs it to be there, so an empty
// vector still yields a list of one.
QStringList toQt(const std::vector<std::string>& args) {
    QStringList list;
    for (const auto& arg : args) list << QString::fromLocal8Bit(arg.c_str());
    if (list.isEmpty()) list << QStringLiteral("kestrel");
    return list;
}

// Call this after the options are added: helpText() lists only those the parser knows by then.
std::string usageText(QCommandLineParser& parser) {
    // Without an application object the parser cannot know the program's name.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("kestrel"));
    text += QStringLiteral(
        "\nEnvironment:\n"
        "  KESTREL_PORT_DIR    more port folders, separated by ':'\n"
        "  KESTREL_LOG         what reaches the system log when --log is not given\n"
        "\nSettings (the last port, the language) are kept in\n"
        "$XDG_CONFIG_HOME/org.kestrel.Kestrel/settings.conf.\n");
    return text.toStdString();
}

}  // namespace

// Reads "kestrel unknown" when the build defines no KESTREL_VERSION.
std::string versionLine() { return std::string("kestrel ") + KESTREL_VERSION; }

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Set up and test serial-bus servos through a controller board."));
    // Qt's options are usually written with one dash. The parser's default mode would split
    // `-platform` into the letters p, l, a and so on; in this mode it means the same as
    // `--platform`.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("Use the strings table NAME (en, zh-Hant) instead of the locale's; "
                                                 "remembered for later starts ('system' forgets it)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption portDir(QStringLiteral("port-dir"),
                                     QStringLiteral("Also offer the ports linked in DIR (repeatable)."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Start the simulated controller board and offer its port."));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Open the serial port PORT at start, as confirming it in the port "
                                                    "dialog does: its name as the dialog lists it, or its device."),
                                     QStringLiteral("PORT"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("What reaches the system log: frames (everything, each byte too), "
                                                "normal (the default: no per-byte lines) or quiet (problems only)."),
                                 QStringLiteral("LEVEL"));
    for (const auto& option : {help, version, lang, portDir, simulate, connect, log}) parser.addOption(option);
    addHiddenQtOptions(parser);

    CommandLine out;
    // Filled before parsing, so that the early returns below carry the help text too.
    out.usage = usageText(parser);
    // parse() reports failure by its result, where process() would print the error and end the
    // program.
    if (!parser.parse(toQt(args))) {
        out.error = parser.errorText().toStdString();
        return out;
    }
    if (!parser.positionalArguments().isEmpty()) {
        out.error = "unexpected argument '" + parser.positionalArguments().first().toStdString() + "'";
        return out;
    }
    // Reached only when the line parsed and held no stray argument: `--help ttyS0` comes back with
    // `error` set and `help` still false.
    out.help = parser.isSet(help);
    out.version = parser.isSet(version);
    out.simulate = parser.isSet(simulate);
    // The optionals stay empty when the option is absent. When it is repeated, value() gives the
    // last one, while values() below keeps each --port-dir in the order given.
    if (parser.isSet(lang)) out.language = parser.value(lang).toStdString();
    if (parser.isSet(connect)) out.connect = parser.value(connect).toStdString();
    for (const auto& dir : parser.values(portDir)) out.portDirs.push_back(dir.toStdString());
    if (parser.isSet(log)) {
        out.logLevel = parser.value(log).toStdString();
        // The level is stored before it is checked, so after a mistake `logLevel` holds the
        // rejected word beside `error`; look at `error` first.
        if (!platform::parseSyslogLevel(*out.logLevel)) {
            out.error = "--log takes frames, normal or quiet, not '" + *out.logLevel + "'";
        }
    }
    return out;
}

}  // namespace kestrel::app
