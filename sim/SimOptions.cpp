// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimOptions.h"

#include "CommandTable.h"

#include <QCommandLineParser>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace torvane {

namespace {

// Decimal, or hexadecimal with 0x.
std::optional<qint64> parseInteger(const QString& text, qint64 min, qint64 max) {
    // Text is trimmed, so items in comma lists may carry spaces; base 0 follows the C convention,
    // so "0x1F" is hexadecimal and a leading 0 reads as octal.
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 0);
    if (!ok || number < min || number > max) {
        return std::nullopt;
    }
    return number;
}

// Ten minutes; it also caps --corrupt-every and --drop-every, which share the same parse loop.
constexpr qint64 kMaxMs = 600000;
// Bound on each switch position, in both directions.
constexpr qint64 kTravelLimit = 1000000000;

} // namespace

// Digits run IN5..IN1, the first the most significant: "00101" gives 5, IN3 and IN1 active. Fewer
// than five digits are taken as the low inputs, so "101" also gives 5; empty or longer text, or
// any other character, is refused.
std::optional<quint8> parseInputDigits(const QString& text) {
    if (text.isEmpty() || text.size() > 5) {
        return std::nullopt;
    }
    quint8 bits = 0;
    for (const QChar c : text) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1')) {
            return std::nullopt;
        }
        bits = quint8(bits << 1 | (c == QLatin1Char('1') ? 1 : 0));
    }
    return bits;
}

std::optional<ListenAddress> parseListenUrl(const QString& url) {
    // Strict parsing; the scheme is compared case-insensitively.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() ||
        (scheme != QLatin1String("tcp") && scheme != QLatin1String("rfc2217")) ||
        parsed.host().isEmpty() || parsed.port() < 0 ||
        (!parsed.path().isEmpty() && parsed.path() != QLatin1String("/")) || parsed.hasQuery() ||
        parsed.hasFragment() || !parsed.userInfo().isEmpty()) {
        return std::nullopt;
    }
    // The first field tells rfc2217 apart from raw tcp.
    return ListenAddress{scheme == QLatin1String("rfc2217"), parsed.host(), quint16(parsed.port())};
}

// Checks run in order and the first failure returns with its message in error; options are copied
// into result only at the end, so a caller sees an error, a help request or a full set.
ParsedCommandLine parseSimCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates one or several closed-loop stepper drivers on a serial line.\n"
        "Without --device it creates a pseudo-terminal. With --device tcp://ADDRESS:PORT or\n"
        "rfc2217://ADDRESS:PORT it is a serial device server listening there instead, one client\n"
        "at a time (the newest), raw bytes or Telnet with the COM-PORT-OPTION (RFC 2217).\n"
        "The first line of standard output is the line: the pseudo-terminal's path, the --device\n"
        "path, or the URL with the port listened on (port 0 picks a free one).\n"
        "Lines typed on standard input: 'inputs BITS [ADDRESS]' sets the inputs IN5..IN1\n"
        "(e.g. inputs 00101), 'state' prints the drivers' state, 'drop' closes the network\n"
        "client's connection, 'quit', 'help'.\n"
        "Exit codes: 0 on quit, SIGINT, SIGTERM, SIGHUP or (when asked) the end of standard\n"
        "input; 1 when the line fails; 2 for a bad command line."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Keep a symlink to the pseudo-terminal at PATH; "
                                                 "removed on exit."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("Use the serial device PATH (8N1) instead of "
                                                   "a pseudo-terminal, or listen at "
                                                   "tcp://ADDRESS:PORT or rfc2217://ADDRESS:PORT."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Line speed of --device: 2400, 4800, 9600, "
                                                 "14400, 19200, 38400, 56000 or 57600 "
                                                 "(default 9600); an rfc2217:// client may "
                                                 "set another."),
                                  QStringLiteral("N"), QStringLiteral("9600"));
    const QCommandLineOption addresses(QStringLiteral("addresses"),
                                       QStringLiteral("Bus addresses of the simulated drivers, "
                                                      "1 to 255, comma-separated (default 1)."),
                                       QStringLiteral("LIST"), QStringLiteral("1"));
    const QCommandLineOption inputs(QStringLiteral("inputs"),
                                    QStringLiteral("Initial inputs as binary digits IN5..IN1, "
                                                   "1 = active (default 00000)."),
                                    QStringLiteral("BITS"), QStringLiteral("00000"));
    const QCommandLineOption leftLimit(QStringLiteral("left-limit"),
                                       QStringLiteral("Position of the left limit switch "
                                                      "(default -1000000)."),
                                       QStringLiteral("POS"), QStringLiteral("-1000000"));
    const QCommandLineOption zeroSwitch(QStringLiteral("zero-switch"),
                                        QStringLiteral("Position of the zero switch, between "
                                                       "the limits (default 0)."),
                                        QStringLiteral("POS"), QStringLiteral("0"));
    const QCommandLineOption rightLimit(QStringLiteral("right-limit"),
                                        QStringLiteral("Position of the right limit switch "
                                                       "(default 1000000)."),
                                        QStringLiteral("POS"), QStringLiteral("1000000"));
    const QCommandLineOption exitOnEof(QStringLiteral("exit-on-stdin-eof"),
                                       QStringLiteral("Exit when standard input closes."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Log each request and its reply on "
                                                    "standard error."));
    const QCommandLineOption frameGap(QStringLiteral("frame-gap"),
                                      QStringLiteral("Silence in ms that ends an incomplete "
                                                     "request (default 20)."),
                                      QStringLiteral("MS"), QStringLiteral("20"));
    const QCommandLineOption replyDelay(QStringLiteral("reply-delay"),
                                        QStringLiteral("Wait MS before each reply."),
                                        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption splitReply(QStringLiteral("split-reply"),
                                        QStringLiteral("Send replies in pieces of N bytes, MS "
                                                       "apart."),
                                        QStringLiteral("N:MS"));
    const QCommandLineOption corruptEvery(QStringLiteral("corrupt-every"),
                                          QStringLiteral("Give every K-th reply a wrong "
                                                         "checksum."),
                                          QStringLiteral("K"), QStringLiteral("0"));
    const QCommandLineOption dropEvery(QStringLiteral("drop-every"),
                                       QStringLiteral("Leave every K-th reply unsent."),
                                       QStringLiteral("K"), QStringLiteral("0"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Make one command's replies wrong: NAME=+N or NAME=-N adds to the value "
                       "it carries, NAME=N puts N in its place, drop:NAME sends none. NAME as "
                       "the command table names it (e.g. query_start_speed=+5, "
                       "drop:query_speed). Repeat the option for more commands."),
        QStringLiteral("FAULT"));
    const QCommandLineOption extraBytes(QStringLiteral("extra-bytes"),
                                        QStringLiteral("Append these bytes (hex, e.g. 00FF) "
                                                       "after each reply."),
                                        QStringLiteral("HEX"));
    const QCommandLineOption replyDelayMs(
        QStringLiteral("reply-delay-ms"),
        QStringLiteral("Time each driver takes to answer: MS for all, or ADDR:MS pairs "
                       "separated by commas, where a bare MS sets the others (e.g. 5, "
                       "2:5,9:20 or 1,9:20). Adds to --reply-delay."),
        QStringLiteral("DELAYS"), QStringLiteral("0"));
    const QCommandLineOption driveBaud(
        QStringLiteral("drive-baud"),
        QStringLiteral("ADDR:BAUD: the driver at ADDR hears and answers only at BAUD (one of "
                       "--baud's speeds); requests at another speed are garbage to it. "
                       "Repeat the option or separate pairs by commas."),
        QStringLiteral("ADDR:BAUD"));
    const QCommandLineOption followLag(
        QStringLiteral("follow-lag-ms"),
        QStringLiteral("The closed-loop position trails the commanded one by the distance "
                       "covered in MS at the current speed: zero at rest (default 20)."),
        QStringLiteral("MS"), QStringLiteral("20"));
    // Each option must be registered here; one left out makes parse() fail on it as unknown.
    parser.addOptions({help,       link,       device,       baud,      addresses,  inputs,
                       leftLimit,  zeroSwitch, rightLimit,   exitOnEof, verbose,    frameGap,
                       replyDelay, splitReply, corruptEvery, dropEvery, extraBytes, replyDelayMs,
                       driveBaud,  followLag,  fault});

    ParsedCommandLine result;
    // Taken before parsing so the caller can print it next to any error.
    result.helpText = parser.helpText();
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    // --help wins over every value check, though not over a parse error such as an unknown option.
    if (parser.isSet(help)) {
        result.helpRequested = true;
        return result;
    }
    // Positional arguments are not used; the first one is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        result.error = QStringLiteral("Unexpected argument: %1")
                           .arg(parser.positionalArguments().constFirst());
        return result;
    }
    // Sets the message and returns a copy of result, so each check can end with return fail(...).
    const auto fail = [&result](const QString& option, const QString& value) {
        result.error = QStringLiteral("Invalid value for --%1: '%2'").arg(option, value);
        return result;
    };

    SimOptions options;
    options.linkPath = parser.value(link);
    options.devicePath = parser.value(device);
    // "://" marks a network line; devicePath is then cleared, so afterwards a non-empty devicePath
    // means a real serial device.
    if (options.devicePath.contains(QLatin1String("://"))) {
        options.listen = parseListenUrl(options.devicePath);
        if (!options.listen) {
            result.error = QStringLiteral("Invalid value for --device: '%1' (a network line is "
                                          "tcp://ADDRESS:PORT or rfc2217://ADDRESS:PORT)")
                               .arg(options.devicePath);
            return result;
        }
        options.devicePath.clear();
    }
    options.exitOnStdinEof = parser.isSet(exitOnEof);
    options.verbose = parser.isSet(verbose);
    // Checked after the split above, so --link is refused with a device path and with a listen
    // address alike.
    if (!options.linkPath.isEmpty() && (!options.devicePath.isEmpty() || options.listen)) {
        result.error = QStringLiteral("--link applies to the pseudo-terminal, not to --device");
        return result;
    }

    const auto rate = parseInteger(parser.value(baud), 1, 4000000);
    // The rate must be one that baudCodeForRate() knows, not just any number in range.
    if (!rate || !baudCodeForRate(int(*rate))) {
        return fail(QStringLiteral("baud"), parser.value(baud));
    }
    options.baudRate = int(*rate);

    // Drops whatever the defaults hold so only the listed addresses remain.
    options.addresses.clear();
    for (const QString& part : parser.value(addresses).split(QLatin1Char(','))) {
        const auto address = parseInteger(part, 1, 255);
        // Duplicates and empty items fail: "1,2,1" and "1," are both refused.
        if (!address || options.addresses.contains(quint8(*address))) {
            return fail(QStringLiteral("addresses"), parser.value(addresses));
        }
        options.addresses.append(quint8(*address));
    }

    const auto bits = parseInputDigits(parser.value(inputs));
    if (!bits) {
        return fail(QStringLiteral("inputs"), parser.value(inputs));
    }
    options.inputs = *bits;

    const auto left = parseInteger(parser.value(leftLimit), -kTravelLimit, kTravelLimit);
    const auto zero = parseInteger(parser.value(zeroSwitch), -kTravelLimit, kTravelLimit);
    const auto right = parseInteger(parser.value(rightLimit), -kTravelLimit, kTravelLimit);
    // All three must parse and be strictly ordered: -5, 0, 5 passes; 0, 0, 5 is refused.
    if (!left || !zero || !right || !(*left < *zero && *zero < *right)) {
        result.error = QStringLiteral("Switch positions must be numbers with "
                                      "left-limit < zero-switch < right-limit");
        return result;
    }
    options.switches = {*left, *zero, *right};

    // One parse for four integer options that differ only in their minimum; each is capped at
    // kMaxMs.
    struct MsOption {
        const QCommandLineOption* option;
        qint64 min;
        int* target;
    };
    // The frame gap needs at least 1 ms; the others accept 0, which for corrupt and drop means
    // never.
    const MsOption numbers[] = {
        {&frameGap, 1, &options.frameGapMs},
        {&replyDelay, 0, &options.faults.replyDelayMs},
        {&corruptEvery, 0, &options.faults.corruptEvery},
        {&dropEvery, 0, &options.faults.dropEvery},
    };
    for (const MsOption& number : numbers) {
        const auto parsed = parseInteger(parser.value(*number.option), number.min, kMaxMs);
        if (!parsed) {
            // names().constFirst() is the option's name without dashes, as the message's "--%1"
            // expects.
            return fail(number.option->names().constFirst(), parser.value(*number.option));
        }
        *number.target = int(*parsed);
    }

    // Only when given; otherwise splitBytes stays 0 and each reply goes out in one piece.
    if (parser.isSet(splitReply)) {
        const QStringList parts = parser.value(splitReply).split(QLatin1Char(':'));
        // Exactly one colon: "8:5" sends 8-byte pieces 5 ms apart; the size runs from 1 to 512.
        const auto size = parts.size() == 2 ? parseInteger(parts[0], 1, 512) : std::nullopt;
        const auto pause = parts.size() == 2 ? parseInteger(parts[1], 0, kMaxMs) : std::nullopt;
        if (!size || !pause) {
            return fail(QStringLiteral("split-reply"), parser.value(splitReply));
        }
        options.faults.splitBytes = int(*size);
        options.faults.splitPauseMs = int(*pause);
    }

    if (parser.isSet(extraBytes)) {
        QString hex = parser.value(extraBytes);
        // Spaces are removed, so "00 FF" is accepted.
        hex.remove(QLatin1Char(' '));
        const QByteArray latin = hex.toLatin1();
        // Checked by hand because QByteArray::fromHex() skips characters that are not hex digits
        // instead of failing; an odd digit count or empty text is refused too.
        const bool hexOnly = !latin.isEmpty() && latin.size() % 2 == 0 &&
                             std::all_of(latin.begin(), latin.end(), [](char c) {
                                 return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                             });
        if (!hexOnly) {
            return fail(QStringLiteral("extra-bytes"), parser.value(extraBytes));
        }
        options.faults.extraBytes = QByteArray::fromHex(latin);
    }

    // Order is kept; ReplyFaults applies the first fault for a command, so a later --fault for the
    // same command has no effect.
    for (const QString& text : parser.values(fault)) {
        const std::optional<ValueFault> parsed = parseValueFault(text);
        if (!parsed) {
            return fail(QStringLiteral("fault"), text);
        }
        options.valueFaults.append(*parsed);
    }

    // A bare MS sets the delay for unlisted drivers, ADDR:MS one driver's: "1,9:20" gives 20 ms at
    // address 9 and 1 ms elsewhere; of several bare values the last wins.
    for (const QString& item : parser.value(replyDelayMs).split(QLatin1Char(','))) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const auto ms = parseInteger(parts.constLast(), 0, kMaxMs);
        if (parts.size() > 2 || !ms) {
            return fail(QStringLiteral("reply-delay-ms"), parser.value(replyDelayMs));
        }
        if (parts.size() == 1) {
            options.replyDelays.others = int(*ms);
            continue;
        }
        // Unlike --drive-baud, the address here is not checked against --addresses.
        const auto address = parseInteger(parts[0], 1, 255);
        if (!address) {
            return fail(QStringLiteral("reply-delay-ms"), parser.value(replyDelayMs));
        }
        options.replyDelays.byAddress.insert(quint8(*address), int(*ms));
    }

    // Runs after --addresses is parsed, since each ADDR must be one of the simulated drivers;
    // pairs come from repeated options and from commas, e.g. "1:9600,2:19200".
    for (const QString& value : parser.values(driveBaud)) {
        for (const QString& pair : value.split(QLatin1Char(','))) {
            const QStringList parts = pair.split(QLatin1Char(':'));
            const auto address = parts.size() == 2 ? parseInteger(parts[0], 1, 255) : std::nullopt;
            const auto speed =
                parts.size() == 2 ? parseInteger(parts[1], 1, 4000000) : std::nullopt;
            if (!address || !speed || !baudCodeForRate(int(*speed)) ||
                !options.addresses.contains(quint8(*address))) {
                return fail(QStringLiteral("drive-baud"), pair);
            }
            options.driveBauds.insert(quint8(*address), int(*speed));
        }
    }

    // From 0 to 1000 ms; 0 makes the closed-loop position follow the commanded one with no lag.
    const auto lag = parseInteger(parser.value(followLag), 0, 1000);
    if (!lag) {
        return fail(QStringLiteral("follow-lag-ms"), parser.value(followLag));
    }
    options.followLagMs = int(*lag);

    // Reached only when every check above passed.
    result.options = options;
    return result;
}

} // namespace torvane
