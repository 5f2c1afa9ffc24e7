// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace torvane {

namespace {

bool isLeadByte(quint8 b) {
    return b >= 0x81 && b <= 0xFE;
}
bool isTrailByte(quint8 b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// A NUL in a log ends the text for screen readers and for most programs it is pasted into;
// control bytes are shown as their control pictures (U+2400 + byte, U+2421 for DEL).
QChar dumpedAscii(quint8 b) {
    if (b == '\r' || b == '\n') {
        return QChar(b);
    }
    if (b < 0x20) {
        return QChar(char16_t(0x2400 + b));
    }
    if (b == 0x7F) {
        return QChar(char16_t(0x2421));
    }
    return QChar(b);
}

} // namespace

QByteArray toCodePage(QStringView text) {
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString fromCodePage(QByteArrayView bytes) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString dumpCharacters(QByteArrayView bytes) {
    static QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    // At most one character per byte, written in place: the logs dump every frame of a flood.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* at = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<quint8>(bytes[i]);
        if (b < 0x80) {
            *at++ = dumpedAscii(b);
            continue;
        }
        if (isLeadByte(b) && i + 1 < bytes.size() &&
            isTrailByte(static_cast<quint8>(bytes[i + 1]))) {
            const QString pair = decoder.decode(bytes.sliced(i, 2));
            if (pair.size() == 1 && pair[0] != QChar::ReplacementCharacter) {
                *at++ = pair[0];
                ++i;
                continue;
            }
        }
        *at++ = QChar::ReplacementCharacter;
    }
    out.truncate(at - out.constData());
    return out;
}

QString TextToHex(QStringView text) {
    QString out;
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is one character.
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray code = encoder.encode(text.mid(i, len));
        quint32 value = 0;
        for (const char c : code) {
            value = (value << 8) | static_cast<quint8>(c);
        }
        out += QString::number(value, 16).toUpper();
        out += u' ';
        i += len;
    }
    return out;
}

} // namespace torvane
