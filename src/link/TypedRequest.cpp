// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TypedRequest.h"

#include "link/TextParsing.h"
#include "protocol/DriverCommands.h"

#include <QCoreApplication>

namespace torvane {

namespace {

using enum DataShape;

const QString kByteRange = QStringLiteral("0–255");
const QString kHexByteRange = QStringLiteral("0–FF");
const QString kInt32Range = QStringLiteral("-2147483648–2147483647");

// The most bytes a stored request may have: its length is one byte of the download.
constexpr qsizetype kMaxStoredBytes = 254;

QString outOfRange(const TypedField& field, const QString& range) {
    return QCoreApplication::translate("Workbench", "“%1”超出范围：必须在 %2 之间。未发送。")
        .arg(field.name, range);
}

// The values a request's argument kind lays out, or why there are none.
struct FieldValues {
    RequestReading::Outcome outcome = RequestReading::Read;
    quint8 address = 0;
    std::array<qint64, 2> numbers{};
    QByteArray bytes;
    int field = AddressField;
    QString problem;
};

FieldValues refusal(int field, const QString& problem) {
    FieldValues values;
    values.outcome = RequestReading::Refused;
    values.field = field;
    values.problem = problem;
    return values;
}

// The bytes typed in hex in a box; Empty for an empty box (nothing to send), Refused naming
// the first pair that is not hex.
FieldValues typedBytes(const TypedRequest& typed, int field) {
    const TypedField& box = typed.fields[field];
    FieldValues values;
    if (box.text.isEmpty()) {
        values.outcome = RequestReading::Empty;
        return values;
    }
    TypedHex read = ReadTypedHex(box.text);
    if (!read.badPair.isEmpty()) {
        return refusal(field, notHexMessage(box.name, read.badPair));
    }
    values.bytes = std::move(read.bytes);
    return values;
}

FieldValues readFields(const TypedRequest& typed) {
    FieldValues values;
    const auto& [address, first, second] = typed.fields;
    if (!typed.toAddressZero) {
        // Even "LastChr", which sends 0 for a value that does not fit, never goes to 00 for
        // an address that does not: that would reach every drive.
        const AddressReading reading = readAddressField(address);
        if (!reading.address) {
            return refusal(AddressField, reading.problem);
        }
        values.address = *reading.address;
    }
    auto& numbers = values.numbers;
    // The table lookups (line speed, CAN rate) come last, after every field that may refuse.
    switch (typed.shape) {
    case None:
        break;
    case Constant:
        numbers[0] = typed.fixed[0];
        break;
    case OutputK1:
    case OutputK2:
        numbers = typed.fixed;
        break;
    case HexByte: {
        const auto value = hexToByteField(ParseHexText(first.text));
        if (!value) {
            return refusal(FirstField, outOfRange(first, kHexByteRange));
        }
        numbers[0] = *value;
        break;
    }
    case Int32:
    case RegisterBase: {
        const auto value = toInt32Field(ParseNumberText(first.text));
        if (!value) {
            return refusal(FirstField, outOfRange(first, kInt32Range));
        }
        if (typed.shape == RegisterBase && (*value < 0 || *value > kMaxRegisterBase)) {
            values.outcome = RequestReading::RegisterBaseOutOfRange;
            return values;
        }
        numbers[0] = *value;
        break;
    }
    case Direction24: {
        const auto direction = toByteField(ParseNumberText(first.text));
        if (!direction) {
            return refusal(FirstField, outOfRange(first, kByteRange));
        }
        const auto amount = toInt32Field(ParseNumberText(second.text));
        if (!amount) {
            return refusal(SecondField, outOfRange(second, kInt32Range));
        }
        numbers = {*direction, *amount};
        break;
    }
    case LastChr:
        numbers = {typed.fixed[0], toByteField(ParseNumberText(first.text)).value_or(0)};
        break;
    case InputNumber:
        numbers[0] = inputNumber(first.text);
        break;
    case IoDownload: {
        FieldValues stored = typedBytes(typed, SecondField);
        if (stored.outcome != RequestReading::Read) {
            return stored;
        }
        if (stored.bytes.size() > kMaxStoredBytes) {
            return refusal(SecondField, QCoreApplication::translate(
                                            "Workbench", "“IO取代命令”有 %1 字节，最多 254 "
                                                         "字节（数据长度须在一个字节内）。未发送。")
                                            .arg(stored.bytes.size()));
        }
        values.bytes = std::move(stored.bytes);
        numbers[0] = inputNumber(first.text);
        break;
    }
    case CanHex: {
        FieldValues sent = typedBytes(typed, FirstField);
        if (sent.outcome != RequestReading::Read) {
            return sent;
        }
        values.bytes = sent.bytes.left(kMaxCanBytes);
        break;
    }
    case BaudCode:
        numbers[0] = baudRateCode(first.text);
        break;
    case CanRateCode:
        numbers[0] = canRateCode(first.text);
        break;
    }
    return values;
}

} // namespace

RequestReading readTypedRequest(const TypedRequest& typed) {
    FieldValues values = readFields(typed);
    RequestReading reading;
    reading.outcome = values.outcome;
    reading.field = values.field;
    reading.problem = std::move(values.problem);
    reading.command = findDriverCommand(typed.code);
    Q_ASSERT(reading.command != nullptr);
    if (reading.outcome == RequestReading::Read) {
        reading.request = {
            values.address, reading.command,
            encodeArguments(reading.command->argument, values.numbers, values.bytes)};
    }
    return reading;
}

AddressReading readAddressField(const TypedField& field) {
    const quint64 value = ParseHexText(field.text);
    // Zero only from zeros typed as such, never from a text the reading stopped short in.
    const QString typed = QString(field.text).remove(u' ');
    const bool readable = value != 0 || (!typed.isEmpty() && typed.count(u'0') == typed.size());
    if (!readable) {
        return {std::nullopt,
                QCoreApplication::translate(
                    "Workbench",
                    "“%1”中没有可读的地址：请输入 0–FF 之间的16进制数（00 为广播地址）。未发送。")
                    .arg(field.name)};
    }
    if (const auto address = hexToByteField(value)) {
        return {address, {}};
    }
    return {std::nullopt, outOfRange(field, kHexByteRange)};
}

quint8 baudRateCode(const QString& text) {
    bool ok = false;
    const int rate = text.toInt(&ok);
    // The exact text only: "019200" is no line speed of the list.
    return ok && text == QString::number(rate) ? baudCodeForRate(rate).value_or(0) : 0;
}

quint8 canRateCode(const QString& text) {
    return canRateCodeForText(text).value_or(0);
}

quint8 inputNumber(const QString& text) {
    quint8 number = 0;
    for (int i = 0; i < 5; ++i) {
        if (i < text.size() && text[i] == u'1') {
            number = static_cast<quint8>(number | (1U << (4 - i)));
        }
    }
    return number;
}

} // namespace torvane
