// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ListExpectation.h"

#include "protocol/BigEndian.h"
#include "protocol/ModbusCodes.h"

#include <QCoreApplication>

namespace torvane {

namespace {

// Case-sensitive prefix; the body starts right after its seven characters.
constexpr QStringView kTag = u"Expect:";

// A whole decimal number, signed, with blanks around it allowed.
std::optional<qint64> wholeNumber(QStringView text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Exactly the reply kinds replyNumber decodes a number from; only these commands may be named in
// NAME=VALUE or NAME in LOW..HIGH.
bool carriesNumber(const DriverCommand& command) {
    switch (command.reply) {
    case ReplyValue::U32:
    case ReplyValue::S32:
    case ReplyValue::B3:
    case ReplyValue::AddressHex:
    case ReplyValue::BaudHex:
    case ReplyValue::MotionLamps:
        return true;
    case ReplyValue::None:
    case ReplyValue::InputLamps:
    case ReplyValue::HexCapture:
        break;
    }
    return false;
}

// An unknown code is shown in hex: code 10 gives "0X0A", as toUpper also raises the x.
QString commandName(quint8 code) {
    const DriverCommand* command = findDriverCommand(code);
    return command ? QString::fromLatin1(command->name)
                   : QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

Verdict failed(QString reason, QString value = {}) {
    return {false, std::move(reason), std::move(value)};
}

} // namespace

// No trimming here, so a line with a leading blank is not an expectation and is classed as Hex.
bool isExpectationEntry(QStringView entry) {
    return entry.startsWith(kTag, Qt::CaseSensitive);
}

// Nothing means the line is not an expectation; a value whose expectation is empty means it starts
// like one but could not be read, with the reason in problem.
std::optional<ReadExpectation> readExpectation(QStringView entry) {
    if (!isExpectationEntry(entry)) {
        return std::nullopt;
    }
    const QStringView body = entry.mid(kTag.size()).trimmed();
    ReadExpectation read;
    // Puts the reason together with the whole line into problem and returns read with its
    // expectation still empty.
    const auto unreadable = [&](const QString& why) {
        read.problem = QCoreApplication::translate("torvane::Expectation", "无法读取期望“%1”：%2")
                           .arg(entry.toString(), why);
        return read;
    };
    // "ok" and "timeout" must match the trimmed body exactly, lower case.
    if (body == u"ok") {
        read.expectation = Expectation{};
        return read;
    }
    if (body == u"timeout") {
        read.expectation = Expectation{Expectation::Kind::Silence};
        return read;
    }
    Expectation expectation;
    QStringView name;
    QStringView values;
    // "=" is looked for before " in ", and " in " needs a blank on both sides: "query_start_speed
    // in 100..200" gives the name "query_start_speed" and the values "100..200".
    if (const qsizetype equals = body.indexOf(u'='); equals >= 0) {
        expectation.kind = Expectation::Kind::Equals;
        name = body.first(equals).trimmed();
        values = body.mid(equals + 1);
    } else if (const qsizetype in = body.indexOf(u" in "); in >= 0) {
        expectation.kind = Expectation::Kind::Within;
        name = body.first(in).trimmed();
        values = body.mid(in + 4);
    } else {
        return unreadable(QCoreApplication::translate(
            "torvane::Expectation", "应为 ok、timeout、名称=值 或 名称 in 下限..上限"));
    }
    const DriverCommand* command = findDriverCommand(name);
    if (!command) {
        return unreadable(QCoreApplication::translate("torvane::Expectation", "没有名为“%1”的命令")
                              .arg(name.toString()));
    }
    if (!carriesNumber(*command)) {
        return unreadable(QCoreApplication::translate("torvane::Expectation", "%1 的应答不带数值")
                              .arg(QLatin1StringView(command->name)));
    }
    expectation.command = command;
    if (expectation.kind == Expectation::Kind::Equals) {
        const auto value = wholeNumber(values);
        if (!value) {
            return unreadable(QCoreApplication::translate("torvane::Expectation", "“%1”不是整数")
                                  .arg(values.trimmed().toString()));
        }
        // Equals stores its value as both bounds, so judgeReply checks both kinds with the same
        // range test.
        expectation.low = expectation.high = *value;
    } else {
        // The first ".." splits the range, and signs are allowed: "-5..5" reads, "5..-5" fails
        // since low exceeds high, and "10..10" is one value.
        const qsizetype dots = values.indexOf(u"..");
        const auto low = dots >= 0 ? wholeNumber(values.first(dots)) : std::nullopt;
        const auto high = dots >= 0 ? wholeNumber(values.mid(dots + 2)) : std::nullopt;
        if (!low || !high || *low > *high) {
            return unreadable(QCoreApplication::translate(
                "torvane::Expectation", "范围应为 下限..上限，两者皆为整数且下限不大于上限"));
        }
        expectation.low = *low;
        expectation.high = *high;
    }
    read.expectation = expectation;
    return read;
}

// Writes what readExpectation reads back; Equals writes only low, and both forms with a name need
// command set.
QString expectationEntry(const Expectation& expectation) {
    switch (expectation.kind) {
    case Expectation::Kind::Reply:
        return QStringLiteral("Expect:ok");
    case Expectation::Kind::Silence:
        return QStringLiteral("Expect:timeout");
    case Expectation::Kind::Equals:
        return QStringLiteral("Expect:%1=%2")
            .arg(QLatin1StringView(expectation.command->name))
            .arg(expectation.low);
    case Expectation::Kind::Within:
        return QStringLiteral("Expect:%1 in %2..%3")
            .arg(QLatin1StringView(expectation.command->name))
            .arg(expectation.low)
            .arg(expectation.high);
    }
    // Reached only for a kind value outside the enumerators; the empty text is returned.
    return {};
}

// Only the line right after the request is read; nothing when index is negative or the last entry.
std::optional<ReadExpectation> expectationAfter(qsizetype count,
                                                const std::function<QString(qsizetype)>& entryAt,
                                                qsizetype index) {
    if (index < 0 || index + 1 >= count) {
        return std::nullopt;
    }
    return readExpectation(entryAt(index + 1));
}

// Three bytes (address, code, length) are the least a reply can be matched on.
bool answers(const QByteArray& reply, quint8 address, quint8 code) {
    return reply.size() >= 3 && (address == 0 || quint8(reply[0]) == address) &&
           Modbus::functionOf(quint8(reply[1])) == code;
}

// data counts the bytes after the three header bytes.
std::optional<qint64> replyNumber(const DriverCommand& command, const QByteArray& reply) {
    const qsizetype data = reply.size() - 3;
    switch (command.reply) {
    case ReplyValue::U32:
        return data >= 4 ? std::optional<qint64>(bigEndian32At(reply, 3)) : std::nullopt;
    case ReplyValue::S32:
        // The same four bytes read signed here: FF FF FF FE gives -2, where U32 gives 4294967294.
        return data >= 4 ? std::optional<qint64>(qint32(bigEndian32At(reply, 3))) : std::nullopt;
    case ReplyValue::B3:
    case ReplyValue::BaudHex:
        return data >= 1 ? std::optional<qint64>(quint8(reply[3])) : std::nullopt;
    case ReplyValue::AddressHex:
        // The address kind takes the reply's own address byte, not a data byte.
        return reply.isEmpty() ? std::nullopt : std::optional<qint64>(quint8(reply[0]));
    case ReplyValue::MotionLamps:
        // Any non-zero status byte counts as moving and gives 1.
        return data >= 1 ? std::optional<qint64>(reply[3] != 0 ? 1 : 0) : std::nullopt;
    case ReplyValue::None:
    case ReplyValue::InputLamps:
    case ReplyValue::HexCapture:
        break;
    }
    return std::nullopt;
}

// The order matters: an unreadable expectation fails before the reply is looked at, a refusal
// fails before a plain reply passes, and the number is decoded with the asked command so the
// report shows it even when the judgement fails.
Verdict judgeReply(const std::optional<ReadExpectation>& expectation, quint8 requestCode,
                   bool replyExpected, const std::optional<QByteArray>& reply) {
    if (expectation && !expectation->expectation) {
        return failed(expectation->problem);
    }
    const Expectation wanted =
        expectation
            ? *expectation->expectation
            : Expectation{replyExpected ? Expectation::Kind::Reply : Expectation::Kind::Silence};
    const DriverCommand* asked = findDriverCommand(requestCode);
    QString value;
    if (reply && asked) {
        if (const auto number = replyNumber(*asked, *reply)) {
            value = QString::number(*number);
        }
    }
    if (wanted.kind == Expectation::Kind::Silence) {
        // Without an expectation a reply nobody waited for is no fault.
        if (reply && expectation) {
            return failed(
                QCoreApplication::translate("torvane::Expectation", "期望无应答，却收到了应答"),
                value);
        }
        return {true, {}, value};
    }
    if (!reply) {
        return failed(QCoreApplication::translate("torvane::Expectation", "超时，没有应答"));
    }
    // Checked before the Reply case, so a refusal fails even Expect:ok.
    if (reply->size() >= 2 && Modbus::isException(quint8(reply->at(1)))) {
        return failed(
            QCoreApplication::translate("torvane::Expectation", "驱动器拒绝了请求（失败应答）"));
    }
    if (wanted.kind == Expectation::Kind::Reply) {
        return {true, {}, value};
    }
    // An expectation naming another command than the one sent fails, but still reports the decoded
    // value.
    if (wanted.command->code != requestCode) {
        return failed(
            QCoreApplication::translate("torvane::Expectation", "期望针对 %1，而请求是 %2")
                .arg(QLatin1StringView(wanted.command->name), commandName(requestCode)),
            value);
    }
    const auto number = replyNumber(*wanted.command, *reply);
    if (!number) {
        return failed(QCoreApplication::translate("torvane::Expectation", "应答太短，读不出数值"));
    }
    // Both bounds are included: with 100..200, a reply of 250 fails and one of 200 passes.
    if (*number < wanted.low || *number > wanted.high) {
        return failed(
            wanted.kind == Expectation::Kind::Equals
                ? QCoreApplication::translate("torvane::Expectation", "值为 %1，期望 %2")
                      .arg(*number)
                      .arg(wanted.low)
                : QCoreApplication::translate("torvane::Expectation", "值为 %1，不在 %2..%3 之内")
                      .arg(*number)
                      .arg(wanted.low)
                      .arg(wanted.high),
            value);
    }
    return {true, {}, value};
}

} // namespace torvane
