// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TextParsing.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace torvane {

namespace {

// Only ASCII hex digits count; -1 marks any other character, at which readers stop or refuse.
int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Reads from pos up to the first character that is not a hex digit; an empty run gives 0.
quint64 readHexDigits(QStringView text, qsizetype pos) {
    quint64 value = 0;
    for (; pos < text.size(); ++pos) {
        const int d = hexDigitValue(text[pos]);
        if (d < 0) {
            break;
        }
        // If any of the top four bits is set the next shift would lose them, so 17 or more
        // significant hex digits read as the largest quint64.
        if (value > (std::numeric_limits<quint64>::max() >> 4)) {
            return std::numeric_limits<quint64>::max();
        }
        value = (value << 4) | static_cast<quint64>(d);
    }
    return value;
}

// Power of ten of the leading digit of a number collected below ("-12.5e3" gives 4), for
// numbers too large or too small for a double; the exponent saturates far beyond that range.
qint64 decimalOrder(const std::string& number) {
    // Caps the exponent's digits so exponent * 10 cannot overflow.
    constexpr qint64 kSaturated = 1'000'000'000;
    qint64 order = 0;
    bool leadingFound = false;
    bool afterPoint = false;
    // The string holds an optional '-', digits with at most one point, then perhaps 'e', a sign
    // and digits; at least one digit is there.
    std::size_t pos = number.front() == '-' ? 1 : 0;
    for (; pos < number.size() && number[pos] != 'e'; ++pos) {
        const char c = number[pos];
        if (c == '.') {
            afterPoint = true;
        } else if (!leadingFound && c != '0') {
            leadingFound = true;
            order = afterPoint ? order - 1 : 0;
        } else if (leadingFound ? !afterPoint : afterPoint) {
            order += leadingFound ? 1 : -1;
        }
    }
    qint64 exponent = 0;
    bool negative = false;
    for (++pos; pos < number.size(); ++pos) {
        if (number[pos] == '-' || number[pos] == '+') {
            negative = number[pos] == '-';
        } else {
            exponent = std::min(kSaturated, exponent * 10 + (number[pos] - '0'));
        }
    }
    return order + (negative ? -exponent : exponent);
}

QString withoutBlanks(QStringView text) {
    QString compact;
    compact.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c != u' ') {
            compact.append(c);
        }
    }
    return compact;
}

} // namespace

double ParseNumberText(QStringView text) {
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        // Spaces, tabs and newlines anywhere are dropped, so "1 000" reads as 1000.
        if (c != u' ' && c != u'\t' && c != u'\n') {
            compact.append(c);
        }
    }
    // "&HFF" reads 255; the digits stop at the first non-hex character, and "&H" alone reads 0.
    if (compact.size() >= 2 && compact[0] == u'&' && (compact[1] == u'H' || compact[1] == u'h')) {
        return static_cast<double>(readHexDigits(compact, 2));
    }

    // Collect the readable prefix as plain ASCII so that the conversion below never depends
    // on the process locale.
    std::string number;
    qsizetype pos = 0;
    // A '+' is dropped because std::from_chars does not accept a leading plus sign.
    if (pos < compact.size() && (compact[pos] == u'+' || compact[pos] == u'-')) {
        if (compact[pos] == u'-') {
            number.push_back('-');
        }
        ++pos;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    // A second point ends the prefix: "1.2.3" reads 1.2.
    for (; pos < compact.size(); ++pos) {
        const QChar c = compact[pos];
        if (isDigit(c)) {
            number.push_back(static_cast<char>(c.unicode()));
            anyDigit = true;
        } else if (c == u'.' && !seenPoint) {
            number.push_back('.');
            seenPoint = true;
        } else {
            break;
        }
    }
    // Empty text, a lone sign or point, or text starting with a letter reads as 0.
    if (!anyDigit) {
        return 0.0;
    }
    if (pos < compact.size()) {
        const char16_t e = compact[pos].toUpper().unicode();
        // D works as the exponent mark too: "1.5D2" reads 150; a mark without digits, as in "3e+",
        // is left off and the text reads 3.
        if (e == u'E' || e == u'D') {
            qsizetype ep = pos + 1;
            std::string exponent = "e";
            if (ep < compact.size() && (compact[ep] == u'+' || compact[ep] == u'-')) {
                exponent.push_back(static_cast<char>(compact[ep].unicode()));
                ++ep;
            }
            bool expDigits = false;
            for (; ep < compact.size() && isDigit(compact[ep]); ++ep) {
                exponent.push_back(static_cast<char>(compact[ep].unicode()));
                expDigits = true;
            }
            if (expDigits) {
                number += exponent;
            }
        }
    }
    double value = 0.0;
    // std::from_chars ignores the process locale; the string holds only the prefix read above, so
    // trailing text never fails the parse.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // On this error from_chars leaves value untouched, so the sign and order decide: "1e-400" has
    // order -400 and reads 0, "-1e400" reads minus infinity.
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range either way: tiny reads as 0, huge as infinity (refused by every field).
        if (decimalOrder(number) < 0) {
            return 0.0;
        }
        return number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    }
    return value;
}

// Blanks are removed, then hex digits are read up to the first other character: "1 G" reads 1.
quint64 ParseHexText(QStringView text) {
    return readHexDigits(withoutBlanks(text), 0);
}

std::optional<qint64> roundToRange(double value, qint64 min, qint64 max) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // nearbyint uses the default rounding mode: to nearest, ties to even.
    const double rounded = std::nearbyint(value);
    // The range is checked after rounding: 255.4 rounds to 255 and passes, 255.5 rounds to 256 and
    // is refused as a byte.
    if (rounded < static_cast<double>(min) || rounded > static_cast<double>(max)) {
        return std::nullopt;
    }
    return static_cast<qint64>(rounded);
}

std::optional<quint8> toByteField(double value) {
    const auto v = roundToRange(value, 0, 255);
    if (!v) {
        return std::nullopt;
    }
    return static_cast<quint8>(*v);
}

std::optional<qint32> toInt32Field(double value) {
    const auto v =
        roundToRange(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!v) {
        return std::nullopt;
    }
    return static_cast<qint32>(*v);
}

// Hex values above 0xFF are refused rather than truncated to their low byte.
std::optional<quint8> hexToByteField(quint64 value) {
    if (value > 255) {
        return std::nullopt;
    }
    return static_cast<quint8>(value);
}

QByteArray HexTextToBytes(QStringView text) {
    QString digits = withoutBlanks(text);
    // With an odd count a 0 goes in before the last digit: "ABC" becomes the bytes 0xAB and 0x0C;
    // a non-hex pair reads its leading hex digits, "1G" as 1.
    if (digits.size() % 2 != 0) {
        digits.insert(digits.size() - 1, u'0');
    }
    QByteArray bytes;
    bytes.reserve(digits.size() / 2);
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        bytes.append(static_cast<char>(ParseHexText(QStringView(digits).mid(i, 2)) & 0xFF));
    }
    return bytes;
}

TypedHex ReadTypedHex(QStringView text) {
    const QString digits = withoutBlanks(text);
    TypedHex result;
    result.bytes.reserve(digits.size() / 2 + 1);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        // An odd count leaves the last digit alone, read as "0" and that digit.
        const QStringView pair = QStringView(digits).mid(i, 2);
        int value = 0;
        for (const QChar c : pair) {
            const int digit = hexDigitValue(c);
            // The first pair with a non-hex character ends the reading with no bytes and that
            // pair: "12 3Z" gives "3Z".
            if (digit < 0) {
                return {{}, pair.toString()};
            }
            value = value * 16 + digit;
        }
        result.bytes.append(static_cast<char>(value));
    }
    return result;
}

QString notHexMessage(const QString& field, const QString& pair) {
    return QCoreApplication::translate("Workbench", "“%1”中的“%2”不是两位16进制数。未发送。")
        .arg(field, pair);
}

} // namespace torvane
