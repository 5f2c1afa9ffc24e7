// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ParameterSet.h"

#include "link/FrameCodec.h"
#include "protocol/BigEndian.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLatin1StringView>
#include <QSaveFile>

#include <cmath>

namespace torvane {

namespace {

// Builds an IO entry's key from the command's name, a dot and the input number padded to two
// digits, so input 3 gives the name followed by ".03".
QString ioKey(const DriverCommand& write, int input) {
    return QStringLiteral("%1.%2")
        .arg(QLatin1StringView(write.name))
        .arg(input, 2, 10, QLatin1Char('0'));
}

// Walks the command table once. A command with a read-back query becomes a readable setting, and
// an IO command becomes one setting for each input kFirstIoInput..kLastIoInput. A command with no
// read-back query becomes a write-only setting (null query) only when it is flagged
// writeOnlySetting; any other command is left out. All readable settings are returned ahead of all
// write-only ones, each group in table order.
QList<ParameterSetting> settingsFromTable() {
    QList<ParameterSetting> readable;
    QList<ParameterSetting> writeOnly;
    for (const DriverCommand& command : driverCommands()) {
        if (command.readBackBy != 0) {
            const DriverCommand* query = findDriverCommand(command.readBackBy);
            if (command.argument == ArgumentKind::IoCommand) {
                for (int input = kFirstIoInput; input <= kLastIoInput; ++input) {
                    readable.append({ioKey(command, input), &command, query, input});
                }
            } else {
                readable.append({QLatin1StringView(command.name), &command, query, -1});
            }
        } else if (command.writeOnlySetting) {
            writeOnly.append({QLatin1StringView(command.name), &command, nullptr, -1});
        }
    }
    return readable + writeOnly;
}

// Hex pairs, blanks anywhere; nothing for anything else.
std::optional<QByteArray> bytesFromHex(const QString& text) {
    QString digits = text;
    digits.remove(u' ');
    // Blanks are dropped before counting, so they may even split a pair: "2 5 0" becomes "250",
    // which is odd in length and rejected.
    if (digits.size() % 2 != 0) {
        return std::nullopt;
    }
    for (QChar c : digits) {
        // Characters outside ASCII are replaced by 'x' so that std::isxdigit sees only char-range
        // values and rejects them.
        if (!std::isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x')) {
            return std::nullopt;
        }
    }
    // Empty text passes both checks and gives an empty array, which an IO setting reads as "no
    // command".
    return QByteArray::fromHex(digits.toLatin1());
}

// The one spelling used for stored requests: upper case, one blank between pairs, so bytes 0x25
// 0x04 become "25 04".
QString hexPairs(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Only JSON numbers are accepted, so the string "5" fails, and so does 2.5. The 1e15 bound keeps
// the value well within qint64 and within the range where a double holds integers exactly.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 1e15) {
        return std::nullopt;
    }
    return qint64(number);
}

// One JSON value in compact form, for the hand-laid file.
QByteArray compact(const QJsonValue& value) {
    // QJsonDocument takes only an array or an object, so the value is wrapped in a one-element
    // array and the brackets are cut off: a string x comes back as "x", quotes included.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// Writes the given members in their order, then the unknown ones kept from a loaded file. Members
// sit four blanks deep and the closing brace two deep; with no members at all the result is "{}".
void writeObject(QByteArray& out, const QList<QPair<QString, QJsonValue>>& members,
                 const QJsonObject& unknown) {
    QList<QPair<QString, QJsonValue>> all = members;
    for (auto it = unknown.begin(); it != unknown.end(); ++it) {
        all.append({it.key(), it.value()});
    }
    out += "{";
    for (qsizetype i = 0; i < all.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        out += "    " + compact(all[i].first) + ": " + compact(all[i].second);
    }
    out += all.isEmpty() ? "}" : "\n  }";
}

} // namespace

QString ParameterSetting::unit() const {
    // The line speed always reports "baud", whatever unit the table gives its command.
    if (isLineSpeed()) {
        return QStringLiteral("baud");
    }
    return write->unit != nullptr ? QString::fromLatin1(write->unit) : QString();
}

// A write-only setting has no query and gets an empty request. An IO entry sends its input number
// as the one data byte, and every other setting sends no data.
QByteArray ParameterSetting::queryRequest(quint8 address) const {
    if (query == nullptr) {
        return {};
    }
    const QByteArray data = inputNumber >= 0 ? QByteArray(1, char(inputNumber)) : QByteArray();
    return requestBytes(address, query->code, data);
}

std::optional<QJsonValue> ParameterSetting::valueFromReply(quint8 address,
                                                           const QByteArray& data) const {
    if (query == nullptr) {
        return std::nullopt;
    }
    // The reply kind of the query decides how the data bytes are read; a kind not handled here
    // yields nothing.
    switch (query->reply) {
    case ReplyValue::AddressHex:
        // The address reply is not decoded from the data: the address the query went to is taken
        // as the value.
        return QJsonValue(int(address));
    case ReplyValue::BaudHex: {
        // The first data byte is a line-speed code. An unknown code maps to rate 0, and so does an
        // empty reply, and both yield nothing.
        const int rate = data.isEmpty() ? 0 : baudRateForCode(quint8(data[0]));
        return rate != 0 ? std::optional(QJsonValue(rate)) : std::nullopt;
    }
    case ReplyValue::U32:
        return data.size() < 4 ? std::nullopt
                               : std::optional(QJsonValue(qint64(bigEndian32At(data, 0))));
    case ReplyValue::S32:
        // The same four bytes as U32 but reinterpreted as signed, so FF FF FF FF reads as -1
        // rather than 4294967295.
        return data.size() < 4 ? std::nullopt
                               : std::optional(QJsonValue(qint64(qint32(bigEndian32At(data, 0)))));
    case ReplyValue::HexCapture:
        // The first byte must repeat the input number asked for. What follows it is the stored
        // request, so a reply holding only that byte gives "", meaning no command.
        if (data.isEmpty() || quint8(data[0]) != inputNumber) {
            return std::nullopt;
        }
        return QJsonValue(hexPairs(data.mid(1)));
    default:
        return std::nullopt;
    }
}

QString ParameterSetting::checkValue(const QJsonValue& value) const {
    // An IO value must be a string of hex pairs. A non-empty one must be a whole request: code
    // byte, length byte, then exactly that many data bytes, at most kMaxCanBytes. "25 04 00 00 03
    // E8" passes because it is six bytes and the length byte 04 equals 6 - 2.
    if (write->argument == ArgumentKind::IoCommand) {
        const auto bytes = value.isString() ? bytesFromHex(value.toString()) : std::nullopt;
        if (!bytes) {
            return QCoreApplication::translate(
                "torvane::ParameterSet",
                "须为16进制字节（如“25 04 00 00 03 E8”），空文本表示无命令");
        }
        if (!bytes->isEmpty() && (bytes->size() < 2 || quint8(bytes->at(1)) != bytes->size() - 2 ||
                                  bytes->size() - 2 > kMaxCanBytes)) {
            return QCoreApplication::translate("torvane::ParameterSet",
                                               "须为一条请求：命令码、数据长度及至多 %1 个数据字节")
                .arg(kMaxCanBytes);
        }
        return {};
    }
    const std::optional<qint64> number = wholeNumber(value);
    // The line speed is checked against the rates of kLineSpeeds, not against the table's min and
    // max.
    if (isLineSpeed()) {
        if (!number || !baudCodeForRate(int(*number))) {
            QStringList rates;
            for (const LineSpeed& speed : kLineSpeeds) {
                rates << QString::number(speed.rate);
            }
            return QCoreApplication::translate("torvane::ParameterSet", "须为以下线路速度之一：%1")
                .arg(rates.join(QStringLiteral(", ")));
        }
        return {};
    }
    // For the address the lower bound is raised to 1, since address 0 is the broadcast.
    const qint64 min = isAddress() ? 1 : write->minValue;
    if (!number || *number < min || *number > write->maxValue) {
        return QCoreApplication::translate("torvane::ParameterSet", "须为 %1..%2 的整数")
            .arg(min)
            .arg(write->maxValue);
    }
    return {};
}

std::optional<QByteArray> ParameterSetting::writeRequest(quint8 address, const QJsonValue& value,
                                                         QString* problem) const {
    // The value is checked first, so the unchecked dereferences below only ever see input
    // checkValue accepted. `problem` may be null, and then the reason is dropped.
    const QString wrong = checkValue(value);
    if (!wrong.isEmpty()) {
        if (problem != nullptr) {
            *problem = QStringLiteral("%1: %2").arg(key, wrong);
        }
        return std::nullopt;
    }
    QByteArray data;
    if (write->argument == ArgumentKind::IoCommand) {
        const qint64 input = inputNumber;
        data =
            encodeArguments(write->argument, std::span(&input, 1), *bytesFromHex(value.toString()));
    } else {
        qint64 number = *wholeNumber(value);
        if (isLineSpeed()) {
            // The rate is sent as the drive's code for it, not as the number of baud.
            number = *baudCodeForRate(int(number));
        }
        data = encodeArguments(write->argument, std::span(&number, 1));
    }
    return requestBytes(address, write->code, data);
}

const QList<ParameterSetting>& parameterSettings() {
    // Built on the first call and never changed afterwards, so pointers taken into it, such as
    // those findParameterSetting returns, stay valid for the rest of the program.
    static const QList<ParameterSetting> settings = settingsFromTable();
    return settings;
}

// A linear search; returns null when no setting has the key.
const ParameterSetting* findParameterSetting(const QString& key) {
    for (const ParameterSetting& setting : parameterSettings()) {
        if (setting.key == key) {
            return &setting;
        }
    }
    return nullptr;
}

QString parameterValueText(const QJsonValue& value) {
    // Null means asked with no reply; undefined means the set does not hold the key, as in a
    // ParameterDifference; numbers are shown truncated to whole values.
    if (value.isNull()) {
        return QCoreApplication::translate("torvane::ParameterSet", "无应答");
    }
    if (value.isUndefined()) {
        return QStringLiteral("—");
    }
    if (value.isString()) {
        return value.toString().isEmpty()
                   ? QCoreApplication::translate("torvane::ParameterSet", "无")
                   : value.toString();
    }
    return QString::number(qint64(value.toDouble()));
}

QStringList ParameterSet::missing() const {
    QStringList keys;
    for (const ParameterSetting& setting : parameterSettings()) {
        // Only keys that are held and null count; a key never asked is not missing. The result
        // follows table order.
        if (m_values.contains(setting.key) && m_values.value(setting.key).isNull()) {
            keys << setting.key;
        }
    }
    return keys;
}

QStringList ParameterSet::unknownKeys() const {
    // Unknown top-level keys are listed as they stand; unknown keys inside the groups carry their
    // group's name as a prefix.
    QStringList keys = m_unknownTop.keys();
    for (const QString& key : m_unknownValues.keys()) {
        keys << QStringLiteral("values.") + key;
    }
    for (const QString& key : m_unknownWriteOnly.keys()) {
        keys << QStringLiteral("write_only.") + key;
    }
    return keys;
}

QByteArray ParameterSet::toJson() const {
    QList<QPair<QString, QJsonValue>> units;
    QList<QPair<QString, QJsonValue>> values;
    QList<QPair<QString, QJsonValue>> writeOnly;
    // Walking the table rather than the hash gives a fixed member order in the file. The units
    // object is rebuilt here for each held setting that has a unit, and each value goes to
    // "values" or "write_only" according to whether its setting has a query.
    for (const ParameterSetting& setting : parameterSettings()) {
        if (!m_values.contains(setting.key)) {
            continue;
        }
        if (!setting.unit().isEmpty()) {
            units.append({setting.key, setting.unit()});
        }
        (setting.writeOnly() ? writeOnly : values).append({setting.key, m_values[setting.key]});
    }
    QByteArray out = "{\n";
    out += "  \"schema\": " + QByteArray::number(kSchema) + ",\n";
    // The address is written even when it is -1 (not known); fromJson accepts -1 back.
    out += "  \"address\": " + QByteArray::number(address) + ",\n";
    out += "  \"read_at\": " +
           compact(readAt.isValid() ? QJsonValue(readAt.toUTC().toString(Qt::ISODate))
                                    : QJsonValue(QJsonValue::Null)) +
           ",\n";
    out += "  \"units\": ";
    writeObject(out, units, {});
    out += ",\n  \"values\": ";
    writeObject(out, values, m_unknownValues);
    out += ",\n  \"write_only\": ";
    writeObject(out, writeOnly, m_unknownWriteOnly);
    // Unknown top-level members kept from a loaded file come last, after the known groups.
    for (auto it = m_unknownTop.begin(); it != m_unknownTop.end(); ++it) {
        out += ",\n  " + compact(it.key()) + ": " + compact(it.value());
    }
    out += "\n}\n";
    return out;
}

std::optional<ParameterSet> ParameterSet::fromJson(const QByteArray& text, QString* problem) {
    // `problem` is written on every failure without a null check, so callers must pass one.
    auto fail = [problem](const QString& why) {
        *problem = why;
        return std::nullopt;
    };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return fail(
            QCoreApplication::translate("torvane::ParameterSet", "不是参数集文件（JSON 有误：%1）")
                .arg(error.errorString()));
    }
    const QJsonObject root = document.object();
    // A schema that is missing, is not a number, or is fractional counts as "not a parameter set";
    // a whole number other than kSchema is reported as an unsupported version.
    const std::optional<qint64> schema = wholeNumber(root.value(QStringLiteral("schema")));
    if (!schema) {
        return fail(QCoreApplication::translate("torvane::ParameterSet",
                                                "不是参数集文件（没有 \"schema\"）"));
    }
    if (*schema != kSchema) {
        return fail(QCoreApplication::translate("torvane::ParameterSet",
                                                "参数集格式版本 %1 不受支持（本程序读版本 %2）")
                        .arg(*schema)
                        .arg(kSchema));
    }
    ParameterSet set;
    const QJsonValue address = root.value(QStringLiteral("address"));
    if (!address.isUndefined() && !address.isNull()) {
        const std::optional<qint64> number = wholeNumber(address);
        // The accepted range is -1..255; an absent or null address leaves the default -1.
        if (!number || *number < -1 || *number > 255) {
            return fail(
                QCoreApplication::translate("torvane::ParameterSet", "\"address\" 须为 1..255"));
        }
        set.address = int(*number);
    }
    const QJsonValue readAt = root.value(QStringLiteral("read_at"));
    if (readAt.isString()) {
        // Only a string is parsed; text that is not ISO date-time leaves readAt invalid rather
        // than failing the load.
        set.readAt = QDateTime::fromString(readAt.toString(), Qt::ISODate);
    }
    // "units" is known but never read: toJson rebuilds it from the table.
    const QStringList known{QStringLiteral("schema"),  QStringLiteral("address"),
                            QStringLiteral("read_at"), QStringLiteral("units"),
                            QStringLiteral("values"),  QStringLiteral("write_only")};
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!known.contains(it.key())) {
            set.m_unknownTop.insert(it.key(), it.value());
        }
    }
    // A key is looked up in the whole table, not in its group. A readable key found under
    // "write_only" is accepted, and it goes back to "values" on save. If a key appears in both
    // groups, the write_only entry is the one kept.
    for (const QString& group : {QStringLiteral("values"), QStringLiteral("write_only")}) {
        const QJsonValue members = root.value(group);
        if (members.isUndefined()) {
            continue;
        }
        if (!members.isObject()) {
            return fail(
                QCoreApplication::translate("torvane::ParameterSet", "\"%1\" 须为对象").arg(group));
        }
        QJsonObject& unknown =
            group == QLatin1String("values") ? set.m_unknownValues : set.m_unknownWriteOnly;
        const QJsonObject object = members.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const ParameterSetting* setting = findParameterSetting(it.key());
            if (setting == nullptr) {
                // Keys this program does not know are kept apart, so they are written back on save
                // and not sent to a drive.
                unknown.insert(it.key(), it.value());
                continue;
            }
            // A gap is what a read leaves; a write-only setting is only ever typed.
            if (!(it.value().isNull() && !setting->writeOnly())) {
                const QString wrong = setting->checkValue(it.value());
                if (!wrong.isEmpty()) {
                    return fail(QStringLiteral("%1: %2").arg(it.key(), wrong));
                }
            }
            // Hex pairs are kept as one spelling, so that equal requests compare equal.
            set.m_values.insert(it.key(),
                                setting->write->argument == ArgumentKind::IoCommand &&
                                        it.value().isString()
                                    ? QJsonValue(hexPairs(*bytesFromHex(it.value().toString())))
                                    : it.value());
        }
    }
    return set;
}

bool ParameterSet::save(const QString& path, QString* problem) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was. `problem` must not be null.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson()) < 0 || !file.commit()) {
        *problem = QCoreApplication::translate("torvane::ParameterSet", "无法写入 %1：%2")
                       .arg(path, file.errorString());
        return false;
    }
    return true;
}

std::optional<ParameterSet> ParameterSet::load(const QString& path, QString* problem) {
    QFile file(path);
    // A parameter set is a few kilobytes; anything far larger is not one.
    constexpr qint64 kLargest = 1 << 20;
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QCoreApplication::translate("torvane::ParameterSet", "无法打开 %1：%2")
                       .arg(path, file.errorString());
        return std::nullopt;
    }
    // Reading one byte more than the limit tells a too-large file apart from one of exactly 1 MiB,
    // without reading all of it.
    const QByteArray text = file.read(kLargest + 1);
    if (text.size() > kLargest) {
        *problem = QCoreApplication::translate("torvane::ParameterSet", "%1 太大，不是参数集文件")
                       .arg(path);
        return std::nullopt;
    }
    auto set = fromJson(text, problem);
    if (!set) {
        *problem = QStringLiteral("%1: %2").arg(path, *problem);
    }
    return set;
}

// Walks the table, so differences come in table order. A missing side is reported as undefined,
// and numbers are compared by their double values.
QList<ParameterDifference> compareParameterSets(const ParameterSet& first,
                                                const ParameterSet& second) {
    QList<ParameterDifference> differences;
    for (const ParameterSetting& setting : parameterSettings()) {
        const bool inFirst = first.contains(setting.key);
        const bool inSecond = second.contains(setting.key);
        if (setting.isAddress() || (!inFirst && !inSecond) ||
            (setting.writeOnly() && !(inFirst && inSecond))) {
            continue;
        }
        const QJsonValue a = inFirst ? first.value(setting.key) : QJsonValue(QJsonValue::Undefined);
        const QJsonValue b =
            inSecond ? second.value(setting.key) : QJsonValue(QJsonValue::Undefined);
        const bool equal = a.isDouble() && b.isDouble() ? a.toDouble() == b.toDouble() : a == b;
        // A null on either side is a difference even when both are null, since neither says what
        // the drive holds. First {K: 5} with K absent from second gives the difference (5,
        // undefined).
        if (!inFirst || !inSecond || a.isNull() || b.isNull() || !equal) {
            differences.append({setting.key, a, b});
        }
    }
    return differences;
}

} // namespace torvane
