// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/RawFrames.h"

#include "link/CodePage.h"
#include "link/FrameCodec.h"
#include "link/TextParsing.h"

#include <QCoreApplication>

namespace torvane {

namespace {

// Builds the message naming the box, the length typed and kMaxToolText.
QString tooLong(const QString& box, qsizetype length) {
    return QCoreApplication::translate("Workbench", "“%1”有 %2 个字符，最多 %3 个。未处理。")
        .arg(box)
        .arg(length)
        .arg(kMaxToolText);
}

// First character of `text` that GBK cannot encode, or an empty text.
QString firstUnencodable(QStringView text) {
    // A character counts as encodable only if encoding it to the code page and decoding it back
    // gives the same character. A high surrogate at the very end is tested alone.
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is one character.
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView character = text.mid(i, len);
        if (fromCodePage(toCodePage(character)) != character) {
            return character.toString();
        }
        i += len;
    }
    return {};
}

QString noCode(const QString& character) {
    return QCoreApplication::translate("Workbench",
                                       "“字符串”中的字符“%1”在GBK字符集中没有编码。未处理。")
        .arg(character);
}

QString hexBoxName() {
    return QCoreApplication::translate("Workbench", "16进制");
}

} // namespace

// A bad hex pair gives no bytes and a message. Empty input gives an empty frame with no message.
// AsTyped returns the bytes unchanged, while Asc and Rtu wrap them with BuildFrame.
RawFrame rawHexFrame(QStringView hexText, RawFraming framing) {
    const TypedHex typed = ReadTypedHex(hexText);
    if (!typed.badPair.isEmpty()) {
        return {{}, notHexMessage(hexBoxName(), typed.badPair)};
    }
    if (typed.bytes.isEmpty()) {
        return {};
    }
    switch (framing) {
    case RawFraming::AsTyped:
        break;
    case RawFraming::Asc:
        return {BuildFrame(typed.bytes, ProtocolMode::Asc), {}};
    case RawFraming::Rtu:
        return {BuildFrame(typed.bytes, ProtocolMode::Rtu), {}};
    }
    return {typed.bytes, {}};
}

// Empty input gives no result. A bad pair gives empty CRC texts and a message. The first two
// characters of ComputeCrc16's text go to first and the next two to second, and highFirst swaps
// them.
std::optional<CrcTexts> rawCrcTexts(QStringView hexText, bool highFirst) {
    const TypedHex typed = ReadTypedHex(hexText);
    if (!typed.badPair.isEmpty()) {
        return CrcTexts{
            {},
            {},
            QCoreApplication::translate("Workbench", "“%1”中的“%2”不是两位16进制数。未计算CRC。")
                .arg(hexBoxName(), typed.badPair)};
    }
    if (typed.bytes.isEmpty()) {
        return std::nullopt;
    }
    const QString crc = ComputeCrc16(typed.bytes);
    CrcTexts texts{crc.left(2), crc.mid(2, 2), {}};
    if (highFirst) {
        std::swap(texts.first, texts.second);
    }
    return texts;
}

// The length is checked first, then every character, so the encoding only ever runs on text that
// passed both checks.
TextBytes rawTextBytes(QStringView text) {
    if (text.size() > kMaxToolText) {
        return {{}, tooLong(QCoreApplication::translate("Workbench", "字符串"), text.size())};
    }
    const QString missing = firstUnencodable(text);
    if (!missing.isEmpty()) {
        return {{}, noCode(missing)};
    }
    return {toCodePage(text), {}};
}

// The hex text is checked against the same limit as the text it came from, because text within
// kMaxToolText can still give hex that is beyond it.
HexText rawTextToHex(QStringView text) {
    if (text.size() > kMaxToolText) {
        return {{}, tooLong(QCoreApplication::translate("Workbench", "字符串"), text.size())};
    }
    const QString missing = firstUnencodable(text);
    if (!missing.isEmpty()) {
        return {{}, noCode(missing)};
    }
    const QString hex = TextToHex(text);
    if (hex.size() > kMaxToolText) {
        return {{},
                QCoreApplication::translate(
                    "Workbench", "“字符串”的16进制文本有 %1 个字符，“16进制”框最多 %2 个。未转换。")
                    .arg(hex.size())
                    .arg(kMaxToolText)};
    }
    return {hex, {}};
}

} // namespace torvane
