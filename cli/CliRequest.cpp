// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRequest.h"

#include "link/FrameCodec.h"
#include "link/TextParsing.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace torvane {

namespace {

// The window reads typed numbers leniently (unreadable text is 0); a script's typo must not
// be sent as 0, so the whole argument has to be a number in the window's notation.
bool isDecimalText(const QString& text) {
    // Accepts a signed integer or decimal ("12", "-.5", "3."), optionally with an exponent whose
    // letter may be e, E, d or D ("1.5D3"), or the &H form ("&HFF"); "12abc" and "" do not match,
    // and surrounding spaces are ignored.
    static const QRegularExpression decimal(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$|^&[hH][0-9A-Fa-f]+$)"));
    return decimal.match(text.trimmed()).hasMatch();
}

// Bare hex digits only: no sign and no "0x" prefix, and the empty text fails.
bool isHexText(const QString& text) {
    static const QRegularExpression hex(QStringLiteral(R"(^[0-9A-Fa-f]+$)"));
    return hex.match(text.trimmed()).hasMatch();
}

// The unit is a C string that may be null; null gives "", otherwise the unit follows one space.
QString unitSuffix(const DriverCommand& command) {
    return command.unit ? QStringLiteral(" %1").arg(QLatin1StringView(command.unit)) : QString();
}

// For example, min 0 and max 100 with no unit give "0..100".
QString numberRange(const DriverCommand& command) {
    return QStringLiteral("%1..%2%3")
        .arg(command.minValue)
        .arg(command.maxValue)
        .arg(unitSuffix(command));
}

// The rates follow the order of kLineSpeeds, joined by '|'.
QString lineSpeedList() {
    QStringList rates;
    for (const LineSpeed& speed : kLineSpeeds) {
        rates << QString::number(speed.rate);
    }
    return rates.join(QLatin1Char('|'));
}

QString canRateList() {
    QStringList rates;
    for (const CanRate& rate : kCanRates) {
        rates << QLatin1StringView(rate.text);
    }
    return rates.join(QLatin1Char('|'));
}

// Each reading method returns nullopt and fills `problem` on refusal. Callers chain them so a
// later argument is read only after the earlier one succeeded, which keeps `problem` naming the
// first bad argument.
struct Reader {
    const DriverCommand& command;
    QString problem;

    std::optional<qint64> number(const QString& name, const QString& text, qint64 min, qint64 max,
                                 const QString& unit = {}) {
        // Text outside the notation never reaches ParseNumberText; an empty result from either the
        // notation check or roundToRange gives the same message.
        const std::optional<qint64> value =
            isDecimalText(text) ? roundToRange(ParseNumberText(text), min, max) : std::nullopt;
        if (!value) {
            problem = QCoreApplication::translate("torvane::Cli",
                                                  "%1：%2 须为 %3 到 %4%5 之间的数，而不是“%6”")
                          .arg(typedName(command), name)
                          .arg(min)
                          .arg(max)
                          .arg(unit, text);
        }
        return value;
    }

    std::optional<QByteArray> hexBytes(const QString& name, const QStringList& texts,
                                       int maxBytes) {
        // The arguments are joined without separators, so "01 02" and "0102" read alike. An empty
        // join is accepted as zero bytes; non-empty text that fails the hex check or converts to
        // nothing is refused, as is any result over maxBytes.
        const QString joined = texts.join(QString());
        QByteArray bytes;
        if (joined.isEmpty() || isHexText(joined)) {
            bytes = HexTextToBytes(joined);
        }
        // The message repeats the arguments joined by spaces, as they were typed.
        if ((!joined.isEmpty() && bytes.isEmpty()) || bytes.size() > maxBytes) {
            problem = QCoreApplication::translate("torvane::Cli",
                                                  "%1：%2 须为最多 %3 字节的16进制数，而不是“%4”")
                          .arg(typedName(command), name)
                          .arg(maxBytes)
                          .arg(texts.join(QLatin1Char(' ')));
            return std::nullopt;
        }
        return bytes;
    }
};

// The byte-list kinds fall under the default of 1, but buildRequest checks them by takesByteList
// instead of this count.
int argumentCount(ArgumentKind kind) {
    switch (kind) {
    case ArgumentKind::None:
        return 0;
    case ArgumentKind::Direction24:
    case ArgumentKind::TwoBytes:
        return 2;
    default:
        return 1;
    }
}

// These kinds take a variable number of arguments.
bool takesByteList(ArgumentKind kind) {
    return kind == ArgumentKind::IoCommand || kind == ArgumentKind::Bytes;
}

} // namespace

// For example "set_start_speed" becomes "set-start-speed".
QString typedName(const DriverCommand& command) {
    return QString::fromLatin1(command.name).replace(u'_', u'-');
}

QString argumentSynopsis(const DriverCommand& command) {
    switch (command.argument) {
    case ArgumentKind::None:
        return {};
    case ArgumentKind::HexByte:
        return QStringLiteral("HEX");
    case ArgumentKind::Flag:
        return QStringLiteral("FLAG");
    case ArgumentKind::LineSpeedCode:
        return QStringLiteral("BAUD");
    case ArgumentKind::CanRateCode:
        return QStringLiteral("RATE");
    case ArgumentKind::InputNumber:
        return QStringLiteral("INPUT");
    case ArgumentKind::Int32:
        return QStringLiteral("VALUE");
    case ArgumentKind::Direction24:
        return QStringLiteral("DIRECTION AMOUNT");
    case ArgumentKind::TwoBytes:
        return QStringLiteral("BYTE1 BYTE2");
    case ArgumentKind::IoCommand:
        return QStringLiteral("INPUT [HEX...]");
    case ArgumentKind::Bytes:
        return QStringLiteral("[HEX...]");
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

QString argumentRanges(const DriverCommand& command) {
    switch (command.argument) {
    case ArgumentKind::None:
        return {};
    case ArgumentKind::HexByte:
        return QStringLiteral("HEX 00..FF");
    case ArgumentKind::Flag:
        return QStringLiteral("FLAG 0|1");
    case ArgumentKind::LineSpeedCode:
        return QStringLiteral("BAUD %1").arg(lineSpeedList());
    case ArgumentKind::CanRateCode:
        return QStringLiteral("RATE %1").arg(canRateList());
    case ArgumentKind::InputNumber:
        return QStringLiteral("INPUT %1").arg(numberRange(command));
    case ArgumentKind::Int32:
        return QStringLiteral("VALUE %1").arg(numberRange(command));
    case ArgumentKind::Direction24:
        return QStringLiteral("DIRECTION 0 (forward)|1 (reverse), AMOUNT %1")
            .arg(numberRange(command));
    case ArgumentKind::TwoBytes:
        return QStringLiteral("BYTE1, BYTE2 %1").arg(numberRange(command));
    case ArgumentKind::IoCommand:
        return QStringLiteral("INPUT %1, HEX the stored request [code][length][data], "
                              "none to clear, at most %2 bytes")
            .arg(numberRange(command))
            .arg(command.maxDataLength - 1);
    case ArgumentKind::Bytes:
        return QStringLiteral("HEX at most %1 bytes").arg(command.maxDataLength);
    }
    return {};
}

BuiltRequest buildRequest(const DriverCommand& command, quint8 address,
                          const QStringList& arguments) {
    BuiltRequest built;
    const int wanted = argumentCount(command.argument);
    // The bool comparison makes IoCommand need at least one argument (its INPUT) and lets Bytes
    // take none. Every other kind needs exactly its count, so Direction24 given only "1" is
    // refused.
    const bool countOk = takesByteList(command.argument)
                             ? arguments.size() >= (command.argument == ArgumentKind::IoCommand)
                             : arguments.size() == wanted;
    if (!countOk) {
        // For a command without arguments, the translated "none" and "takes no arguments" texts
        // replace the synopsis and the ranges.
        built.problem =
            QCoreApplication::translate("torvane::Cli", "%1 的参数为 %2（%3），实际给出 %4 个")
                .arg(typedName(command),
                     wanted == 0 ? QCoreApplication::translate("torvane::Cli", "无")
                                 : argumentSynopsis(command),
                     wanted == 0 ? QCoreApplication::translate("torvane::Cli", "不带参数")
                                 : argumentRanges(command))
                .arg(arguments.size());
        return built;
    }

    // The numbers start at zero, so slots a kind does not fill are encoded as 0.
    Reader read{command, {}};
    const QString unit = unitSuffix(command);
    std::array<qint64, 2> numbers{};
    QByteArray bytes;
    switch (command.argument) {
    case ArgumentKind::None:
        break;
    case ArgumentKind::HexByte: {
        const QString& text = arguments[0];
        // Text that passes the hex check but that hexToByteField cannot fit into a byte field gets
        // the same 00..FF message.
        const std::optional<quint8> byte =
            isHexText(text) ? hexToByteField(ParseHexText(text)) : std::nullopt;
        if (!byte) {
            read.problem = QCoreApplication::translate(
                               "torvane::Cli", "%1：HEX 须为 00..FF 的16进制字节，而不是“%2”")
                               .arg(typedName(command), text);
            break;
        }
        numbers[0] = *byte;
        break;
    }
    case ArgumentKind::Flag:
    case ArgumentKind::InputNumber: {
        // Flag and InputNumber share one path and differ only in the name shown; both take their
        // range from the command, and no unit is shown.
        const QString name = command.argument == ArgumentKind::Flag ? QStringLiteral("FLAG")
                                                                    : QStringLiteral("INPUT");
        if (const auto value =
                read.number(name, arguments[0], command.minValue, command.maxValue)) {
            numbers[0] = *value;
        }
        break;
    }
    case ArgumentKind::LineSpeedCode: {
        // Rounded into range before it becomes an int: 1e400 is a number, but no line speed.
        const std::optional<qint64> rate =
            isDecimalText(arguments[0])
                ? roundToRange(ParseNumberText(arguments[0]), 0, kLineSpeeds.back().rate)
                : std::nullopt;
        // A rate that is a number within range but not in the table gets nullopt from
        // baudCodeForRate and is refused with the list of allowed rates.
        const std::optional<quint8> code = rate ? baudCodeForRate(int(*rate)) : std::nullopt;
        if (!code) {
            read.problem =
                QCoreApplication::translate("torvane::Cli", "%1：BAUD 须为 %2 之一，而不是“%3”")
                    .arg(typedName(command), lineSpeedList(), arguments[0]);
            break;
        }
        numbers[0] = *code;
        break;
    }
    case ArgumentKind::CanRateCode: {
        // The text is upper-cased before the lookup, so canRateCodeForText sees one letter case
        // only.
        const std::optional<quint8> code = canRateCodeForText(arguments[0].toUpper());
        if (!code) {
            read.problem =
                QCoreApplication::translate("torvane::Cli", "%1：RATE 须为 %2 之一，而不是“%3”")
                    .arg(typedName(command), canRateList(), arguments[0]);
            break;
        }
        numbers[0] = *code;
        break;
    }
    case ArgumentKind::Int32:
        if (const auto value = read.number(QStringLiteral("VALUE"), arguments[0], command.minValue,
                                           command.maxValue, unit)) {
            numbers[0] = *value;
        }
        break;
    case ArgumentKind::Direction24: {
        // The direction range is fixed at 0..1 whatever the command says, while the amount uses
        // the command's range and unit. The amount is read only after a valid direction, and both
        // slots are set only when both values were read.
        const auto direction = read.number(QStringLiteral("DIRECTION"), arguments[0], 0, 1);
        const auto amount = direction ? read.number(QStringLiteral("AMOUNT"), arguments[1],
                                                    command.minValue, command.maxValue, unit)
                                      : std::nullopt;
        if (amount) {
            numbers = {*direction, *amount};
        }
        break;
    }
    case ArgumentKind::TwoBytes: {
        // Both bytes share the command's range, and BYTE2 is read only after BYTE1 succeeded.
        const auto first =
            read.number(QStringLiteral("BYTE1"), arguments[0], command.minValue, command.maxValue);
        const auto second = first ? read.number(QStringLiteral("BYTE2"), arguments[1],
                                                command.minValue, command.maxValue)
                                  : std::nullopt;
        if (second) {
            numbers = {*first, *second};
        }
        break;
    }
    case ArgumentKind::IoCommand: {
        const auto input =
            read.number(QStringLiteral("INPUT"), arguments[0], command.minValue, command.maxValue);
        // The arguments after INPUT form the stored request; none gives empty bytes, which the
        // ranges text describes as clearing it.
        const auto stored = input ? read.hexBytes(QStringLiteral("HEX"), arguments.mid(1),
                                                  command.maxDataLength - 1)
                                  : std::nullopt;
        if (stored) {
            numbers[0] = *input;
            bytes = *stored;
        }
        break;
    }
    case ArgumentKind::Bytes:
        // Every argument belongs to the byte list, and an empty list is allowed.
        if (const auto typed =
                read.hexBytes(QStringLiteral("HEX"), arguments, command.maxDataLength)) {
            bytes = *typed;
        }
        break;
    }
    // Any problem discards the values already read, and no request is built.
    if (!read.problem.isEmpty()) {
        built.problem = read.problem;
        return built;
    }
    built.request =
        requestBytes(address, command.code, encodeArguments(command.argument, numbers, bytes));
    return built;
}

PreparedCommand prepareCommand(const DriverCommand& command, quint8 address,
                               const QStringList& arguments, const LinkSettings& chosen,
                               std::optional<bool> readChosen) {
    PreparedCommand prepared;
    // Argument errors come first, then the read/write conflict, then the PLC mapping check.
    const BuiltRequest built = buildRequest(command, address, arguments);
    if (!built.problem.isEmpty()) {
        prepared.problem = built.problem;
        return prepared;
    }
    // Only commands with a Read or Write rule are checked, and only in PLC mode with --read or
    // --write given. For example, a Read command with --write has readChosen false, which differs
    // from true, so it is refused.
    const bool ownChoice = command.plc == PlcRule::Read || command.plc == PlcRule::Write;
    if (chosen.plcMode && ownChoice && readChosen &&
        *readChosen != (command.plc == PlcRule::Read)) {
        prepared.problem =
            (command.plc == PlcRule::Read
                 ? QCoreApplication::translate("torvane::Cli", "%1 在 --plc 下总是读寄存器")
                 : QCoreApplication::translate("torvane::Cli", "%1 在 --plc 下总是写寄存器"))
                .arg(typedName(command));
        return prepared;
    }
    // With neither flag given, false is passed as the read choice.
    const SendRules rules =
        rulesFor(command, {chosen.mode, chosen.plcMode, readChosen.value_or(false)});
    // All other chosen settings, such as the register base, carry over unchanged; only the three
    // fields set by the rules are overwritten.
    prepared.link = chosen;
    prepared.link.mode = rules.mode;
    prepared.link.plcMode = rules.plcMode;
    prepared.link.plcRead = rules.plcRead;
    // The request is framed, read back and mapped as it would go out, only to check it; the
    // mapping is then discarded, so `request` keeps the unmapped bytes.
    if (prepared.link.plcMode) {
        const PlcMapping mapping = outgoingBytes(
            readFrame(BuildFrame(built.request, rules.mode), rules.mode), prepared.link);
        if (mapping.request.isEmpty()) {
            prepared.problem = mapping.problem;
            return prepared;
        }
    }
    prepared.request = built.request;
    return prepared;
}

std::optional<quint8> parseAddress(const QString& text) {
    // Bare hex such as "1A" gives 26; a "0x" prefix fails the hex check.
    return isHexText(text) ? hexToByteField(ParseHexText(text)) : std::nullopt;
}

} // namespace torvane
