// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ReplyDecoder.h"

#include "link/CodePage.h"
#include "link/FrameCodec.h"
#include "protocol/BigEndian.h"
#include "protocol/DriverCommands.h"

#include <QCoreApplication>
#include <QHash>

#include <array>
#include <charconv>

namespace torvane {

namespace {

const QString kLineEnd = QStringLiteral("\n\r");

// Labels translated once per language: a flood decodes thousands of replies a second, and a
// lookup through the translators costs more than the rest of decoding.
QHash<const char*, QString>& translatedLabels() {
    static QHash<const char*, QString> labels;
    return labels;
}

QString label(const char* source) {
    QHash<const char*, QString>& labels = translatedLabels();
    auto known = labels.constFind(source);
    if (known == labels.cend()) {
        known = labels.insert(source, QCoreApplication::translate("Workbench", source));
    }
    return *known;
}

// The log's line in the window's language and the capture's line in the source language,
// with `value` after the caption.
void setLine(ReplyDecoding& result, const char* source, const QString& value = {}) {
    result.logLine = label(source) + value + kLineEnd;
    result.captureLine = QString::fromUtf8(source) + value;
}

// A lamp is off only for the value 1 (switch or input not active).
bool lampOn(char byte) {
    return quint8(byte) != 1;
}

} // namespace

void forgetTranslatedReplyLabels() {
    translatedLabels().clear();
}

// Both are built in one piece each: a flood brings thousands of replies a second.
QString valueText(qint64 value) {
    char text[24] = {' '};
    const char* end = std::to_chars(text + 1, text + sizeof text, value).ptr;
    const char* begin = value < 0 ? text + 1 : text;
    return QString::fromLatin1(begin, end - begin);
}

QString receiveDumpLines(QByteArrayView chunk) {
    QString lines;
    // With room for the decoded line that usually follows in the log.
    lines.reserve(chunk.size() * 4 + 64);
    lines += QLatin1StringView("RecAsc:");
    lines += dumpCharacters(chunk);
    lines += QLatin1StringView("\nRecHex:");
    lines += FormatHexPairs(chunk);
    lines += u'\n';
    return lines;
}

ReplyDecoding decodeReply(const Frame& reply) {
    ReplyDecoding result;
    if (reply.bytes.size() <= 2) {
        return result;
    }
    if (reply.check != FrameCheck::Right) {
        setLine(result, reply.framing == ProtocolMode::Asc
                            ? QT_TRANSLATE_NOOP("Workbench", "接收数据校验错误(LRC)，未解码:")
                            : QT_TRANSLATE_NOOP("Workbench", "接收数据校验错误(CRC)，未解码:"));
        return result;
    }
    return decodeRequestOfReply(*reply.request);
}

ReplyDecoding decodeRequestOfReply(QByteArrayView reply) {
    ReplyDecoding result;
    if (reply.size() < 2) {
        return result;
    }
    const DriverCommand* row = findDriverCommand(quint8(reply[1]));
    if (row == nullptr || row->replyLabel == nullptr) {
        return result;
    }
    const qsizetype count = reply.size();
    const char* const caption = row->replyLabel;
    switch (row->reply) {
    case ReplyValue::AddressHex:
        setLine(result, caption, QString::number(quint8(reply[0]), 16).toUpper());
        return result;
    case ReplyValue::BaudHex:
        if (count > 3) {
            setLine(result, caption, QString::number(quint8(reply[3]), 16).toUpper());
        }
        return result;
    case ReplyValue::HexCapture:
        setLine(result, caption);
        result.texts.push_back({row->shows, FormatHexPairs(reply, 4, count - 1)});
        return result;
    default:
        break;
    }
    setLine(result, caption);
    // A value needs three data bytes at the least, as the window always read replies, and
    // every byte it is read from.
    const qsizetype last = row->reply == ReplyValue::InputLamps ? 7
                           : row->reply == ReplyValue::B3       ? 5
                                                                : 6;
    if (count <= last) {
        return result;
    }
    switch (row->reply) {
    case ReplyValue::U32:
        result.texts.push_back({row->shows, valueText(bigEndian32At(reply, 3))});
        break;
    case ReplyValue::S32:
        result.texts.push_back({row->shows, valueText(qint32(bigEndian32At(reply, 3)))});
        break;
    case ReplyValue::B3:
        result.texts.push_back({row->shows, valueText(quint8(reply[3]))});
        break;
    case ReplyValue::MotionLamps: {
        const bool moving = reply[3] != 0;
        result.lamps.push_back({Indicator::Moving, moving});
        result.texts.push_back({row->shows, moving
                                                ? label(QT_TRANSLATE_NOOP("Workbench", "运动中"))
                                                : label(QT_TRANSLATE_NOOP("Workbench", "停止"))});
        result.lamps.push_back({Indicator::LeftLimit, lampOn(reply[4])});
        result.lamps.push_back({Indicator::ZeroSwitch, lampOn(reply[5])});
        result.lamps.push_back({Indicator::RightLimit, lampOn(reply[6])});
        break;
    }
    case ReplyValue::InputLamps: {
        constexpr std::array kInputs{Indicator::Input1, Indicator::Input2, Indicator::Input3,
                                     Indicator::Input4, Indicator::Input5};
        for (std::size_t i = 0; i < kInputs.size(); ++i) {
            result.lamps.push_back({kInputs[i], lampOn(reply[3 + qsizetype(i)])});
        }
        break;
    }
    default:
        break;
    }
    return result;
}

} // namespace torvane
