// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyReport.h"

#include "CliRequest.h"

#include "link/FrameCodec.h"
#include "protocol/BigEndian.h"
#include "protocol/ModbusCodes.h"

#include <QCoreApplication>

namespace torvane {

namespace {

// A failure's code in words: language-free for JSON, and in the user's language for the line.
QString failureName(std::span<const FailureCode> table, int code) {
    // Gives the entry's Latin-1 name unchanged, so the JSON field reads the same whatever the
    // output language.
    return QString::fromLatin1(failureCode(table, code).name);
}
// Translated in the "Workbench" context rather than "torvane::Cli", so the line uses the same
// wording as the window's own failure texts.
QString failureText(std::span<const FailureCode> table, int code) {
    return QCoreApplication::translate("Workbench", failureCode(table, code).text);
}

// For example, code 0x2A gives "0x2A". Both the JSON "code" field and the failure lines use this
// form.
QString hexCode(quint8 code) {
    return QStringLiteral("0x") + hexByte(code);
}

// As typed on the command line, for the lines a person reads.
QString commandName(const DriverCommand* command, quint8 code) {
    // Falls back to the hex form when the code has no table entry. For example, an unknown code
    // 0x7E prints as "0x7E".
    return command ? typedName(*command) : hexCode(code);
}

// Lamp bytes are 1 for a switch or input that is not active.
bool active(char byte) {
    // Only the exact value 1 means inactive, so 0 and any other byte count as active.
    return quint8(byte) != 1;
}

QString onOff(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The window's line without its LF CR; the command's own name where the window has none.
QString labelOf(const ReplyDecoding& decoding, const DriverCommand* command, quint8 code) {
    // The loop strips any mix of trailing LF and CR characters. If nothing is left, the label
    // becomes the command's name followed by a colon, and readValue appends the value after it.
    QString line = decoding.logLine;
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) {
        line.chop(1);
    }
    if (line.isEmpty()) {
        line = commandName(command, code) + u':';
    }
    return line;
}

// Puts the value of a driver reply (request bytes, no checksum) into the report.
bool readValue(ReplyReport& report, const QByteArray& reply) {
    const DriverCommand* command = report.command;
    // The reply is address, code, length, data, so the data count is the size minus those three
    // bytes. For example, a 7-byte reply carries 4 data bytes.
    const qsizetype data = reply.size() - 3;
    const QString unit = command && command->unit
                             ? QStringLiteral(" ") + QString::fromLatin1(command->unit)
                             : QString();
    // On a short reply this records why in `problem` and returns false. The caller then marks the
    // report Malformed and keeps no driverReply.
    const auto needs = [&](qsizetype bytes) {
        if (data < bytes) {
            report.problem = QCoreApplication::translate("torvane::Cli",
                                                         "%1 的应答太短：%2 个数据字节，应为 %3 个")
                                 .arg(commandName(command, report.code))
                                 .arg(data)
                                 .arg(bytes);
            return false;
        }
        return true;
    };
    // Writes one number three ways: the bare value, the line text with the unit appended, and the
    // JSON "value" field.
    const auto number = [&](qint64 value) {
        report.value = QString::number(value);
        report.line += valueText(value) + unit;
        report.json[QStringLiteral("value")] = value;
    };
    // A reply with no matching command, or a command that returns nothing, is a success with an
    // empty value.
    switch (command ? command->reply : ReplyValue::None) {
    case ReplyValue::None:
        return true;
    case ReplyValue::U32:
        if (!needs(4)) {
            return false;
        }
        // The data starts at index 3, right after the length byte, and is read as four big-endian
        // bytes.
        number(bigEndian32At(reply, 3));
        break;
    case ReplyValue::S32:
        if (!needs(4)) {
            return false;
        }
        // The same four bytes read as signed. For example, FF FF FF FF gives -1 here but
        // 4294967295 under U32.
        number(qint32(bigEndian32At(reply, 3)));
        break;
    case ReplyValue::B3:
        if (!needs(1)) {
            return false;
        }
        number(quint8(reply[3]));
        break;
    case ReplyValue::AddressHex:
        // The window's line already ends with the address in hex.
        report.value = QString::number(quint8(reply[0]), 16).toUpper();
        report.json[QStringLiteral("value")] = quint8(reply[0]);
        break;
    case ReplyValue::BaudHex: {
        if (!needs(1)) {
            return false;
        }
        // A code with no known rate makes baudRateForCode give 0. The line and JSON then show the
        // hex code alone, with no "baud" field.
        const quint8 code = quint8(reply[3]);
        report.value = QString::number(code, 16).toUpper();
        report.json[QStringLiteral("value")] = code;
        if (const int rate = baudRateForCode(code)) {
            report.line += QCoreApplication::translate("torvane::Cli", "（%1 波特）").arg(rate);
            report.json[QStringLiteral("baud")] = rate;
        }
        break;
    }
    case ReplyValue::MotionLamps: {
        if (!needs(4)) {
            return false;
        }
        // Byte 3 is the moving flag (any nonzero value means moving). Bytes 4 to 6 are the left
        // limit, zero switch and right limit lamps.
        const bool moving = reply[3] != 0;
        const bool left = active(reply[4]);
        const bool zero = active(reply[5]);
        const bool right = active(reply[6]);
        report.value = onOff(moving);
        report.line += QCoreApplication::translate("torvane::Cli", " %1 左限=%2 零点=%3 右限=%4")
                           .arg(moving ? QCoreApplication::translate("torvane::Cli", "运动中")
                                       : QCoreApplication::translate("torvane::Cli", "停止"),
                                onOff(left), onOff(zero), onOff(right));
        report.json[QStringLiteral("value")] = moving ? 1 : 0;
        report.json[QStringLiteral("moving")] = moving;
        report.json[QStringLiteral("leftLimit")] = left;
        report.json[QStringLiteral("zeroSwitch")] = zero;
        report.json[QStringLiteral("rightLimit")] = right;
        break;
    }
    case ReplyValue::InputLamps: {
        if (!needs(5)) {
            return false;
        }
        QString digits; // IN5..IN1, as the simulator and the window's IO box write them
        // reply[2 + input] puts IN1 at byte 3 and IN5 at byte 7. The string is built IN5 first, so
        // "00001" means only IN1 is active.
        for (int input = 5; input >= 1; --input) {
            digits += onOff(active(reply[2 + input]));
        }
        // digits[5 - input] maps IN1 back to the last character and IN5 to the first.
        for (int input = 1; input <= 5; ++input) {
            report.line += QStringLiteral(" IN%1=%2").arg(input).arg(digits[5 - input]);
        }
        report.value = digits;
        report.json[QStringLiteral("value")] = digits;
        break;
    }
    case ReplyValue::HexCapture: {
        // There is no length check here. An empty capture adds nothing to the line but still sets
        // an empty JSON value.
        const QString stored = FormatHexPairs(reply, 4, reply.size() - 1).trimmed();
        report.value = stored;
        if (!stored.isEmpty()) {
            report.line += u' ' + stored;
        }
        report.json[QStringLiteral("value")] = stored;
        break;
    }
    }
    // The unit goes into the JSON whenever the command has one, whatever the reply kind handled
    // above.
    if (command && command->unit) {
        report.json[QStringLiteral("unit")] = QString::fromLatin1(command->unit);
    }
    return true;
}

// A register reply read back as the driver reply it stands for.
std::optional<QByteArray> driverReplyOfPlc(ReplyReport& report, const QByteArray& reply,
                                           quint8 code) {
    const quint8 function = quint8(reply[1]);
    // A Modbus exception carries its code at byte 2. When that byte is missing the code is -1,
    // which hexCode prints as 0xFF.
    if (Modbus::isException(function)) {
        const int exception = reply.size() > 2 ? quint8(reply[2]) : -1;
        report.kind = ReplyReport::Kind::Failure;
        report.line =
            QCoreApplication::translate("torvane::Cli", "%1 的失败应答：Modbus 异常 %2（%3）")
                .arg(commandName(report.command, code), hexCode(quint8(exception)),
                     failureText(modbusExceptions(), exception));
        report.json[QStringLiteral("error")] = exception;
        report.json[QStringLiteral("errorText")] = failureName(modbusExceptions(), exception);
        // Rebuilds the refusal as a driver failure frame (address, code with the failure bit,
        // length 1, exception code), so later steps see the same shape as a driver's own refusal.
        report.driverReply = QByteArray(1, reply[0]) + char(code | Modbus::FailureBit) + '\x01' +
                             char(quint8(exception));
        return std::nullopt;
    }
    QByteArray driver;
    driver.append(reply[0]);
    driver.append(char(code));
    // The byte count must equal the bytes that follow it. For example, 01 03 04 aa bb cc dd
    // becomes address, code, 04, aa bb cc dd, which puts the data at index 3 where readValue
    // expects it.
    if (function == Modbus::ReadRegisters && reply.size() >= 3 &&
        quint8(reply[2]) == reply.size() - 3) {
        driver.append(reply[2]);
        driver.append(reply.sliced(3));
        return driver;
    }
    // A write echo is 6 bytes (address, function, start, count). It becomes a driver frame with
    // length 0 and no data.
    if (function == Modbus::WriteRegisters && reply.size() == 6) {
        driver.append('\0');
        return driver;
    }
    report.kind = ReplyReport::Kind::Malformed;
    report.problem =
        QCoreApplication::translate("torvane::Cli", "功能码为 %1 的寄存器应答与请求不符")
            .arg(hexCode(function));
    return std::nullopt;
}

} // namespace

ReplyReport reportReply(const Frame& frame, const ReplyDecoding& decoding,
                        const ReplyContext& context) {
    ReplyReport report;
    const QByteArray& chunk = frame.bytes;
    // A byte or two alone (a driver's last character) is no reply.
    if (chunk.size() <= 2) {
        return report;
    }
    // Only a frame whose checksum checked as right gives request bytes. Anything else leaves the
    // reply empty and is reported as an LRC error for ASC framing, or a CRC error otherwise.
    const QByteArray reply =
        frame.check == FrameCheck::Right ? frame.request.value_or(QByteArray()) : QByteArray();
    if (reply.size() < 3) {
        report.kind = ReplyReport::Kind::Malformed;
        report.problem = frame.framing == ProtocolMode::Asc
                             ? QCoreApplication::translate("torvane::Cli", "LRC 错误的应答：%1")
                                   .arg(FormatHexPairs(chunk).trimmed())
                             : QCoreApplication::translate("torvane::Cli", "CRC 错误的应答：%1")
                                   .arg(FormatHexPairs(chunk).trimmed());
        return report;
    }
    report.address = quint8(reply[0]);
    // An unset address, or address 0 (broadcast), accepts a reply from any address.
    if (context.address && *context.address != 0 && *context.address != report.address) {
        return report;
    }
    // Register replies carry no command code, so without the asked code they cannot be matched and
    // stay Unrelated.
    if (context.plcMode && !context.code) {
        return report;
    }

    QByteArray driver = reply;
    QString label;
    if (context.plcMode) {
        report.code = *context.code;
        report.command = findDriverCommand(report.code);
        const std::optional<QByteArray> mapped = driverReplyOfPlc(report, reply, report.code);
        if (!mapped) {
            return report;
        }
        driver = *mapped;
        // The label comes from decoding the rebuilt driver frame, not from `decoding`.
        label = labelOf(decodeRequestOfReply(driver), report.command, report.code);
    } else {
        const quint8 code = Modbus::functionOf(quint8(reply[1]));
        // The code is compared without its failure bit, so a refusal of the asked command still
        // matches it.
        if (context.code && *context.code != code) {
            return report;
        }
        report.code = code;
        report.command = findDriverCommand(code);
        if (Modbus::isException(quint8(reply[1]))) {
            // The driver's error code sits after the address, code and length bytes. It is -1 when
            // the reply ends before it.
            const int error = reply.size() > 3 ? quint8(reply[3]) : -1;
            report.kind = ReplyReport::Kind::Failure;
            report.line =
                QCoreApplication::translate("torvane::Cli", "%1 的失败应答：错误 %2（%3）")
                    .arg(commandName(report.command, code), hexCode(quint8(error)),
                         failureText(driveErrors(), error));
            report.json[QStringLiteral("error")] = error;
            report.json[QStringLiteral("errorText")] = failureName(driveErrors(), error);
        } else {
            label = labelOf(decoding, report.command, code);
        }
    }
    // Success and Malformed both start from the label. readValue then appends the value, or
    // records the problem and leaves the line as the bare label.
    if (report.kind != ReplyReport::Kind::Failure) {
        report.line = label;
        report.kind =
            readValue(report, driver) ? ReplyReport::Kind::Success : ReplyReport::Kind::Malformed;
    }
    if (report.kind != ReplyReport::Kind::Malformed) {
        report.driverReply = driver;
    }
    // Every report that reaches this point gets these fields. "raw" is the whole received chunk in
    // hex, as it was before the checksum check.
    report.json[QStringLiteral("address")] = report.address;
    report.json[QStringLiteral("code")] = hexCode(report.code);
    report.json[QStringLiteral("command")] = commandName(report.command, report.code);
    report.json[QStringLiteral("line")] = report.line;
    report.json[QStringLiteral("raw")] = FormatHexPairs(chunk).trimmed();
    return report;
}

} // namespace torvane
