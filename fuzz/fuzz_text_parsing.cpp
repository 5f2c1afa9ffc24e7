// SPDX-License-Identifier: GPL-3.0-or-later
// The number and hex readers behind every box the user types into: any text gives a defined
// value, plain numbers read as the C library reads them, and rounding stays in its range.
#include "FuzzCheck.h"
#include "link/TextParsing.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdlib>

using namespace torvane;

namespace {

bool onlyOf(const QString& text, const char* allowed, qsizetype maxLength) {
    if (text.isEmpty() || text.size() > maxLength) {
        return false;
    }
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7F ||
            std::strchr(allowed, char(c.unicode())) == nullptr) {
            return false;
        }
    }
    return true;
}

void checkNumber(const QString& text) {
    const double value = ParseNumberText(text);
    FUZZ_CHECK(!std::isnan(value));
    const QByteArray ascii = text.toLatin1();
    if (onlyOf(text, "0123456789", 15)) {
        FUZZ_CHECK(value == std::strtod(ascii.constData(), nullptr));
    }
    if (const auto rounded = roundToRange(value, -1000, 1000)) {
        FUZZ_CHECK(*rounded >= -1000 && *rounded <= 1000);
        FUZZ_CHECK(std::fabs(double(*rounded) - value) <= 0.5);
    } else {
        FUZZ_CHECK(!std::isfinite(value) || std::nearbyint(value) < -1000 ||
                   std::nearbyint(value) > 1000);
    }
    toByteField(value);
    toInt32Field(value);
}

void checkHex(const QString& text) {
    const quint64 value = ParseHexText(text);
    if (onlyOf(text, "0123456789abcdefABCDEF", 16)) {
        FUZZ_CHECK(value == std::strtoull(text.toLatin1().constData(), nullptr, 16));
    }
    if (const auto byte = hexToByteField(value)) {
        FUZZ_CHECK(*byte == value);
    }

    const QByteArray bytes = HexTextToBytes(text);
    QString digits = text;
    digits.remove(u' ');
    FUZZ_CHECK(bytes.size() == (digits.size() + 1) / 2);
    if (digits.size() % 2 == 0 && onlyOf(digits, "0123456789abcdefABCDEF", 1 << 20)) {
        FUZZ_CHECK(bytes == QByteArray::fromHex(digits.toLatin1()));
    }

    // Typed hex reads as the lenient reader does, or names a pair of the text that is not hex.
    const TypedHex typed = ReadTypedHex(text);
    if (typed.badPair.isEmpty()) {
        FUZZ_CHECK(typed.bytes == bytes);
    } else {
        FUZZ_CHECK(typed.bytes.isEmpty() && typed.badPair.size() <= 2);
        FUZZ_CHECK(digits.contains(typed.badPair));
        FUZZ_CHECK(!onlyOf(typed.badPair, "0123456789abcdefABCDEF", 2));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkNumber(text);
    checkHex(text);
    return 0;
}
