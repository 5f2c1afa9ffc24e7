// SPDX-License-Identifier: GPL-3.0-or-later
// torvane-cli: one request of the drivers' command protocol (or a command file) from the
// command line, for scripted tests and production lines.

#include "CliRequest.h"
#include "CliRunner.h"
#include "ParamsCommand.h"
#include "link/TextParsing.h"
#include "tools/CommandFile.h"
#include "tools/CommandList.h"
#include "tools/LanguageChoice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace torvane;

namespace {

// Given to the parser as it stands, not through translate, so the --help description and exit-code
// table read the same in both languages.
const char* const kDescription =
    "Sends one request of the drivers' command protocol over a serial line and prints the\n"
    "decoded reply, or runs a command file of the workbench's command list.\n"
    "\n"
    "COMMAND is a name from 'torvane-cli list' (e.g. query-start-speed, set-start-speed 1000,\n"
    "move-relative -10000); options come before it.\n"
    "\n"
    "Exit codes:\n"
    "  0  a well-formed reply was received (for a --run: to every request, and every\n"
    "     expectation was met)\n"
    "  1  no well-formed reply before the timeout\n"
    "  2  a failure reply (the driver's error code, or a Modbus exception in PLC mode), an\n"
    "     expectation of a --run not met, or with --junit any entry that failed\n"
    "  3  bad usage, or a value that does not fit its field (nothing is sent)\n"
    "  4  the port cannot be opened, or was lost";

// Encodes as UTF-8 and writes the bytes with fwrite, so Chinese text reaches the stream unchanged
// whatever the C locale is.
void writeLine(FILE* stream, const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Returns the usage exit code for main to return at once, before any port is opened.
int usageError(const QString& message) {
    writeLine(stderr, QStringLiteral("torvane-cli: ") + message);
    writeLine(stderr, QCoreApplication::translate("torvane::Cli", "请试用 torvane-cli --help。"));
    return ExitUsage;
}

// Collects the typed names of the commands matching `rule`, comma-separated. The option help texts
// use it, so their lists follow the command table.
QString commandsWhere(bool (*rule)(const DriverCommand&)) {
    QStringList names;
    for (const DriverCommand& command : driverCommands()) {
        if (rule(command)) {
            names << typedName(command);
        }
    }
    return names.join(QStringLiteral(", "));
}

void printCommandList() {
    for (const DriverCommand& command : driverCommands()) {
        const QString name = typedName(command);
        QString details = argumentRanges(command);
        // For a query that takes no argument, the argument ranges are replaced by the unit its
        // reply comes in.
        if (command.argument == ArgumentKind::None && command.unit) {
            details = QStringLiteral("reply in %1").arg(QLatin1StringView(command.unit));
        }
        // The name is padded to 30 columns and the synopsis to 16. trimmed() removes the trailing
        // padding when the details are empty.
        writeLine(stdout, QStringLiteral("0x%1  %2 %3  %4")
                              .arg(hexByte(command.code), name.leftJustified(30),
                                   argumentSynopsis(command).leftJustified(16), details)
                              .trimmed());
    }
}

// Chinese for --lang zh, English for --lang en; otherwise as the locale says (a Chinese one
// gives Chinese), like the window. Read before the options, whose texts it chooses.
bool chineseWanted(const QStringList& arguments) {
    // Scans the raw arguments because the parser is not set up yet. The first --lang, in either
    // form, decides. An unknown code does not give Chinese, so English is chosen, and --lang is
    // validated properly later.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--lang") && i + 1 < arguments.size()) {
            return languageFromCode(arguments[i + 1]) == UiLanguage::Chinese;
        }
        if (arguments[i].startsWith(QLatin1String("--lang="))) {
            return languageFromCode(arguments[i].mid(7)) == UiLanguage::Chinese;
        }
    }
    return languageForLocale(QLocale::system().uiLanguages()) == UiLanguage::Chinese;
}

// toInt rejects text that is not a plain integer, such as "" or "1e3". Both that and an
// out-of-range value give nothing, and the caller turns that into a usage error.
std::optional<int> wholeNumber(const QString& text, int min, int max) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= min && value <= max ? std::optional<int>(value) : std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    // Only English needs a translator, since the messages are written in Chinese. It lives on
    // main's stack, so it stays installed through exec(). A failed load silently leaves the output
    // in Chinese.
    QTranslator english;
    if (!chineseWanted(QCoreApplication::arguments()) &&
        english.load(QStringLiteral(":/i18n/workbench_en.qm"))) {
        QCoreApplication::installTranslator(&english);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription) + QStringLiteral("\n\n") +
                                     paramsHelp());
    // Everything after COMMAND is its arguments, negative numbers included.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // Built-in --help. Its text appends paramsHelp() to kDescription, as set on the parser above.
    const QCommandLineOption helpOption = parser.addHelpOption();
    // -v is --verbose, so the version has its long name alone.
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Show the version and exit."));
    // The value is stored as typed. It is only required when no params action is chosen, and for
    // params only when needsPort() says so.
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Serial device path, or COM1..COM9 as in the "
                                                 "workbench (TORVANE_COMn names the device), or "
                                                 "a serial device server: tcp://HOST:PORT (raw) "
                                                 "or rfc2217://HOST:PORT."),
                                  QStringLiteral("PATH|COMn|URL"));
    const QCommandLineOption baud({QStringLiteral("b"), QStringLiteral("baud")},
                                  QStringLiteral("Line speed (default 9600), 8N1."),
                                  QStringLiteral("N"), QStringLiteral("9600"));
    const QCommandLineOption address({QStringLiteral("a"), QStringLiteral("address")},
                                     QStringLiteral("Device address in hex, 0..FF (default 1; "
                                                    "0 is a broadcast, which gets no reply)."),
                                     QStringLiteral("HEX"), QStringLiteral("1"));
    // The list of commands that always go as RTU is computed from the command table when this help
    // text is built.
    const QCommandLineOption asc(
        QStringLiteral("asc"),
        QStringLiteral("ASC framing (text with LRC) instead of RTU; %1 always go as RTU.")
            .arg(commandsWhere([](const DriverCommand& c) { return c.rtuAlways; })));
    const QCommandLineOption plc(QStringLiteral("plc"),
                                 QStringLiteral("PLC mode: send a standard Modbus register "
                                                "request at register BASE + command code."),
                                 QStringLiteral("BASE"));
    const QCommandLineOption read(
        QStringLiteral("read"),
        QStringLiteral("PLC mode: read registers (function 3) for "
                       "the commands that leave it open (%1); a "
                       "command file's entries are read by default.")
            .arg(commandsWhere([](const DriverCommand& c) { return c.plc == PlcRule::Leave; })));
    const QCommandLineOption write(
        QStringLiteral("write"),
        QStringLiteral("PLC mode: write registers (function 16), the "
                       "default for those commands. Every other "
                       "command keeps the choice its button makes in "
                       "the workbench, and %1 go unmapped.")
            .arg(commandsWhere([](const DriverCommand& c) { return c.plc == PlcRule::Off; })));
    const QCommandLineOption timeout({QStringLiteral("t"), QStringLiteral("timeout")},
                                     QStringLiteral("Wait at most MS for a reply (default "
                                                    "1000)."),
                                     QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON object per reply."));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("Print the value alone (query-status: 1 "
                                                  "moving, 0 stopped)."));
    const QCommandLineOption verbose({QStringLiteral("v"), QStringLiteral("verbose")},
                                     QStringLiteral("Show the frames sent (>) and received (<) "
                                                    "in hex on standard error."));
    const QCommandLineOption run(QStringLiteral("run"),
                                 QStringLiteral("Run a command file (hex lines, Delay:MS, "
                                                "GoIdx:N, and after a request Expect:ok, "
                                                "Expect:timeout, Expect:NAME=VALUE or "
                                                "Expect:NAME in LOW..HIGH) and print each "
                                                "reply. Each reply is matched to its request "
                                                "by address and command; each request waits "
                                                "--timeout for it."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption junit(QStringLiteral("junit"),
                                   QStringLiteral("Write a JUnit XML report of the --run to "
                                                  "REPORT: one test case per entry and pass."),
                                   QStringLiteral("REPORT"));
    // The bound checked below is 0..1000000, where 0 means repeat without end.
    const QCommandLineOption loop(QStringLiteral("loop"),
                                  QStringLiteral("Passes over the --run file (default 1; 0 "
                                                 "repeats until interrupted)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption gap(QStringLiteral("gap"),
                                 QStringLiteral("MS between --run entries without a Delay entry "
                                                "(default 1000, 1..65535)."),
                                 QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("Language of the output: zh or en (default: "
                                                 "Chinese for a Chinese locale, else English)."),
                                  QStringLiteral("zh|en"));
    // versionOption is added by hand because -v belongs to --verbose, which is why
    // addVersionOption is not used.
    parser.addOptions({versionOption, port, baud, address, asc, plc, read, write, timeout, json,
                       quiet, verbose, run, loop, gap, lang, junit});
    parser.addPositionalArgument(QStringLiteral("COMMAND"),
                                 QStringLiteral("A command name, or 'list' to show them all."));
    parser.addPositionalArgument(QStringLiteral("ARGS"), QStringLiteral("The command's arguments."),
                                 QStringLiteral("[ARGS...]"));

    // A parse failure (an unknown option, or a missing option value) exits with the usage code and
    // sends nothing.
    if (!parser.parse(QCoreApplication::arguments())) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        writeLine(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        writeLine(stdout, QStringLiteral("torvane-cli ") + QCoreApplication::applicationVersion());
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    // With --run set, "list" is not taken here. It then falls through to the --run check, which
    // rejects any COMMAND.
    if (positional.value(0) == QStringLiteral("list") && !parser.isSet(run)) {
        printCommandList();
        return 0;
    }

    // chineseWanted has already used this value, but only here does a bad code become an error.
    if (parser.isSet(lang) && !languageFromCode(parser.value(lang))) {
        return usageError(
            QCoreApplication::translate("torvane::Cli", "--lang 须为 zh 或 en，而不是“%1”")
                .arg(parser.value(lang)));
    }
    CliOptions options;
    options.port = parser.value(port);
    // The params command skips the general --port requirement. Its own check after
    // parseParamsArguments decides whether a port is needed.
    const bool params = positional.value(0) == QLatin1String("params") && !parser.isSet(run);
    if (options.port.isEmpty() && !params) {
        return usageError(QCoreApplication::translate("torvane::Cli", "需要 --port"));
    }
    // All values are checked before any is used, in the order baud, address, timeout, loop, gap,
    // so the first bad one is the one reported.
    const std::optional<int> speed = wholeNumber(parser.value(baud), 1, 4000000);
    const std::optional<quint8> device = parseAddress(parser.value(address));
    const std::optional<int> wait = wholeNumber(parser.value(timeout), 1, 600000);
    const std::optional<int> passes = wholeNumber(parser.value(loop), 0, 1000000);
    const std::optional<int> entryGap = gapFromText(parser.value(gap));
    if (!speed) {
        return usageError(
            QCoreApplication::translate("torvane::Cli", "--baud 须为以波特计的线路速度，而不是“%1”")
                .arg(parser.value(baud)));
    }
    if (!device) {
        return usageError(QCoreApplication::translate(
                              "torvane::Cli", "--address 须为 00..FF 的16进制字节，而不是“%1”")
                              .arg(parser.value(address)));
    }
    if (!wait) {
        return usageError(
            QCoreApplication::translate("torvane::Cli", "--timeout 须为 1..600000 ms，而不是“%1”")
                .arg(parser.value(timeout)));
    }
    if (!passes) {
        return usageError(
            QCoreApplication::translate("torvane::Cli", "--loop 须为 0..1000000，而不是“%1”")
                .arg(parser.value(loop)));
    }
    if (!entryGap) {
        return usageError(
            QCoreApplication::translate("torvane::Cli", "--gap 须为 1..65535 ms，而不是“%1”")
                .arg(parser.value(gap)));
    }
    // These pairs are rejected: --json with --quiet, --read with --write, and --read or --write
    // without --plc.
    if (parser.isSet(json) && parser.isSet(quiet)) {
        return usageError(
            QCoreApplication::translate("torvane::Cli", "--json 与 --quiet 不能同时使用"));
    }
    if (parser.isSet(read) && parser.isSet(write)) {
        return usageError(
            QCoreApplication::translate("torvane::Cli", "--read 与 --write 不能同时使用"));
    }
    if ((parser.isSet(read) || parser.isSet(write)) && !parser.isSet(plc)) {
        return usageError(
            QCoreApplication::translate("torvane::Cli", "--read 与 --write 只用于 --plc"));
    }
    options.baud = *speed;
    options.address = *device;
    options.timeoutMs = *wait;
    options.loops = *passes;
    options.gapMs = *entryGap;
    options.verbose = parser.isSet(verbose);
    options.output = parser.isSet(json)    ? OutputStyle::Json
                     : parser.isSet(quiet) ? OutputStyle::Quiet
                                           : OutputStyle::Plain;
    options.link.mode = parser.isSet(asc) ? ProtocolMode::Asc : ProtocolMode::Rtu;
    options.link.plcMode = parser.isSet(plc);
    options.link.registerBase = parser.value(plc);
    // The base stays as text in registerBase. Here it only has to parse as a finite number between
    // 0 and kMaxRegisterBase.
    if (options.link.plcMode) {
        const double base = ParseNumberText(options.link.registerBase);
        if (!std::isfinite(base) || base < 0 || base > kMaxRegisterBase) {
            return usageError(
                QCoreApplication::translate("torvane::Cli",
                                            "--plc BASE 须为 0..%1 的寄存器映射地址，而不是“%2”")
                    .arg(kMaxRegisterBase)
                    .arg(options.link.registerBase));
        }
    }

    if (parser.isSet(junit) && !parser.isSet(run)) {
        return usageError(QCoreApplication::translate("torvane::Cli", "--junit 只用于 --run"));
    }
    if (params) {
        if (options.link.plcMode) {
            return usageError(
                QCoreApplication::translate("torvane::Cli", "params 不能与 --plc 同用"));
        }
        ParamsOptions base;
        base.port = options.port;
        base.baud = options.baud;
        base.address = options.address;
        base.mode = options.link.mode;
        // A timeout of 0 tells the params runner to take the wait from the line speed. Only an
        // explicit --timeout overrides that, which is why the default of 1000 is not passed on.
        base.timeoutMs = parser.isSet(timeout) ? options.timeoutMs : 0;
        QString problem;
        const auto chosen = parseParamsArguments(positional.mid(1), base, &problem);
        if (!chosen) {
            return usageError(problem);
        }
        if (chosen->needsPort() && chosen->port.isEmpty()) {
            return usageError(QCoreApplication::translate("torvane::Cli", "需要 --port"));
        }
        // The runner stays on main's stack for the whole event loop. start runs only once exec()
        // is running, so the QCoreApplication::exit it ends with reaches that loop.
        ParamsRunner runner(*chosen);
        QTimer::singleShot(0, &runner, &ParamsRunner::start);
        return QCoreApplication::exec();
    }

    if (parser.isSet(run)) {
        if (!positional.isEmpty()) {
            return usageError(QCoreApplication::translate("torvane::Cli", "--run 不带 COMMAND"));
        }
        const LoadedCommandFile loaded = LoadCommandFile(parser.value(run));
        if (!loaded.problem.isEmpty()) {
            return usageError(loaded.problem);
        }
        // A file whose entries are all empty has nothing to send, so it counts as bad usage.
        if (std::ranges::all_of(loaded.entries,
                                [](const QString& entry) { return entry.isEmpty(); })) {
            return usageError(QCoreApplication::translate("torvane::Cli", "%1 中没有命令")
                                  .arg(parser.value(run)));
        }
        options.runList = loaded.entries;
        options.runName = parser.value(run);
        options.junitPath = parser.value(junit);
        // Command-file entries are read in PLC mode unless --write is given.
        options.link.plcRead = !parser.isSet(write);
    } else {
        if (positional.isEmpty()) {
            return usageError(QCoreApplication::translate("torvane::Cli", "没有给出 COMMAND"));
        }
        const DriverCommand* command = findDriverCommand(positional.first());
        if (command == nullptr) {
            return usageError(
                QCoreApplication::translate("torvane::Cli", "未知命令“%1”（见 torvane-cli list）")
                    .arg(positional.first()));
        }
        // Left unset when neither option is given, so prepareCommand applies each command's own
        // rule.
        const std::optional<bool> readChosen = parser.isSet(read)    ? std::optional(true)
                                               : parser.isSet(write) ? std::optional(false)
                                                                     : std::nullopt;
        // prepareCommand reports a value that does not fit its field as a problem. That ends as a
        // usage error before anything is sent.
        const PreparedCommand prepared =
            prepareCommand(*command, options.address, positional.mid(1), options.link, readChosen);
        if (!prepared.problem.isEmpty()) {
            return usageError(prepared.problem);
        }
        options.request = prepared.request;
        // The prepared link settings replace the ones built from the options.
        options.link = prepared.link;
        options.setValues = positional.mid(1).join(u' ');
    }

    // The options are moved into the runner. As with params, start waits until the event loop
    // runs.
    CliRunner runner(std::move(options));
    QTimer::singleShot(0, &runner, &CliRunner::start);
    return QCoreApplication::exec();
}
