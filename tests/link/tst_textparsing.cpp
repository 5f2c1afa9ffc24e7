// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CodePage.h"
#include "link/TextParsing.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace torvane;

// Table-driven checks of number, hex and code-page text handling; each _data slot fills rows for
// the slot of the same name.
class TestTextParsing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberText_data();
    void numberText();
    void hexText_data();
    void hexText();
    void int32Field_data();
    void int32Field();
    void byteField_data();
    void byteField();
    void hexTextToBytes_data();
    void hexTextToBytes();
    void codePage();
    void controlBytesShowAsPictures_data();
    void controlBytesShowAsPictures();
};

void TestTextParsing::numberText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "10000" << 10000.0;
    QTest::newRow("negative") << "-10000" << -10000.0;
    QTest::newRow("explicit plus") << "+7" << 7.0;
    // Blanks, tabs and line feeds are skipped anywhere, so "1 000" reads as 1000 and "\t1\n2" as
    // 12.
    QTest::newRow("blank inside") << "1 000" << 1000.0;
    QTest::newRow("tab and line feed ignored") << "\t1\n2" << 12.0;
    // Empty or unreadable text gives 0, not a failure. Reading stops at the first character that
    // fits no number, so "12abc" gives 12.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("nothing readable") << "abc" << 0.0;
    QTest::newRow("trailing garbage") << "12abc" << 12.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // D works as an exponent marker like E: 25D-1 is 25 × 10^-1 = 2.5.
    QTest::newRow("D exponent with sign") << "25D-1" << 2.5;
    // An exponent marker with no digits after it is dropped, leaving 7.
    QTest::newRow("exponent without digits") << "7e" << 7.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("leading point") << ".5" << 0.5;
    // A comma stops the reading, so "1,5" yields 1.
    QTest::newRow("comma is no separator") << "1,5" << 1.0;
    // &H starts hexadecimal digits in either case: &H10 is 16, &hff is 255.
    QTest::newRow("hex prefix") << "&H10" << 16.0;
    QTest::newRow("hex prefix lower case") << "&hff" << 255.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    // Beyond a double: the size of the number decides, not the sign of its exponent.
    const double infinity = std::numeric_limits<double>::infinity();
    const QString zeros(400, u'0');
    // The digits stand for 10^400, and E-1 only brings them down to 10^399. That is still past the
    // largest double, so the result is infinity with the sign of the text.
    QTest::newRow("huge with a negative exponent") << "1" + zeros + "E-1" << infinity;
    QTest::newRow("huge negative with a negative exponent") << "-1" + zeros + "E-1" << -infinity;
    QTest::newRow("huge digits") << "1" + zeros << infinity;
    QTest::newRow("huge exponent") << "1E400" << infinity;
    // 10^400 × 10^-100 = 1e300 fits, so digits and exponent must be combined before overflow is
    // decided.
    QTest::newRow("back in range by the exponent") << "1" + zeros + "E-100" << 1e300;
    // "0." then 400 zeros then 1 is 10^-401; E+1 makes it 10^-400, still below the smallest
    // double, so 0.
    QTest::newRow("tiny with a positive exponent") << "0." + zeros + "1E+1" << 0.0;
    QTest::newRow("tiny digits") << "0." + zeros + "1" << 0.0;
    QTest::newRow("tiny negative") << "-0." + zeros + "1" << 0.0;
    QTest::newRow("tiny exponent") << "1E-400" << 0.0;
    // 10^-401 × 10^401 = 1, so tiny digits are not lost before the exponent is applied.
    QTest::newRow("back to one by the exponent") << "0." + zeros + "1E401" << 1.0;
}

void TestTextParsing::numberText() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ParseNumberText(text), value);
}

void TestTextParsing::hexText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("value");
    QTest::newRow("one digit") << "1" << quint64(1);
    QTest::newRow("ten is sixteen") << "10" << quint64(0x10);
    QTest::newRow("mixed case") << "1a" << quint64(0x1A);
    QTest::newRow("blanks ignored") << " 1 F" << quint64(0x1F);
    // Reading stops at G, giving 1; blanks, by contrast, are skipped.
    QTest::newRow("stops at other character") << "1G2" << quint64(1);
    QTest::newRow("nothing readable") << "Z1" << quint64(0);
    QTest::newRow("empty") << "" << quint64(0);
    QTest::newRow("above a byte") << "1FF" << quint64(0x1FF);
    // Twenty F digits make 80 bits, and the value stops at all 64 bits set instead of wrapping.
    QTest::newRow("saturates") << "FFFFFFFFFFFFFFFFFFFF" << ~quint64(0);
}

void TestTextParsing::hexText() {
    QFETCH(QString, text);
    QFETCH(quint64, value);
    QCOMPARE(ParseHexText(text), value);
}

void TestTextParsing::int32Field_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint32>("value");
    // toInt32Field rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives
    // -2.
    QTest::newRow("tie to even down") << "2.5" << true << 2;
    QTest::newRow("tie to even up") << "3.5" << true << 4;
    QTest::newRow("negative tie") << "-2.5" << true << -2;
    QTest::newRow("minus one") << "-1" << true << -1;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << true << qint32(-2147483647 - 1);
    QTest::newRow("one too large") << "2147483648" << false << 0;
    QTest::newRow("one too small") << "-2147483649" << false << 0;
    // Rounding comes before the range check: 2147483647.4 rounds to the largest int32, while .5
    // rounds to 2147483648, one past it.
    QTest::newRow("rounds into range") << "2147483647.4" << true << 2147483647;
    QTest::newRow("rounds out of range") << "2147483647.5" << false << 0;
    // 1e999 parses as infinity, which has no int32 value.
    QTest::newRow("overflowing exponent") << "1e999" << false << 0;
    const QString zeros(400, u'0');
    QTest::newRow("huge with a negative exponent") << "1" + zeros + "E-1" << false << 0;
    // A value that underflowed to 0 fits and gives 0.
    QTest::newRow("tiny with a positive exponent") << "0." + zeros + "1E+1" << true << 0;
    QTest::newRow("tiny digits") << "0." + zeros + "1" << true << 0;
}

void TestTextParsing::int32Field() {
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QFETCH(qint32, value);
    const auto field = toInt32Field(ParseNumberText(text));
    QCOMPARE(field.has_value(), fits);
    if (fits) {
        QCOMPARE(*field, value);
    }
}

void TestTextParsing::byteField_data() {
    QTest::addColumn<double>("value");
    // -1 marks rows where toByteField returns no value.
    QTest::addColumn<int>("expected"); // -1: does not fit
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("top") << 255.0 << 255;
    QTest::newRow("above") << 256.0 << -1;
    QTest::newRow("below") << -1.0 << -1;
    QTest::newRow("rounds down to top") << 255.4 << 255;
    // 254.5 ties to the even 254, and -0.5 ties to zero, which fits, while -1 does not.
    QTest::newRow("tie 254.5 to even") << 254.5 << 254;
    QTest::newRow("minus half rounds to zero") << -0.5 << 0;
}

void TestTextParsing::byteField() {
    QFETCH(double, value);
    QFETCH(int, expected);
    const auto field = toByteField(value);
    QCOMPARE(field ? int(*field) : -1, expected);
}

// Command files read hex leniently; typed hex is read the same way or refused, naming the
// first pair that is not hex.
void TestTextParsing::hexTextToBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("badPair");
    QTest::newRow("spaced pairs") << "01 36 00 0F 4D " << QByteArray::fromHex("0136000F4D") << "";
    QTest::newRow("no spacing") << "0136000F4D" << QByteArray::fromHex("0136000F4D") << "";
    // Blanks are skipped and digits paired as they come: 1 and 2 make 0x12, and the odd 3 at the
    // end becomes 0x03.
    QTest::newRow("odd digits split") << "1 2 3" << QByteArray::fromHex("1203") << "";
    QTest::newRow("odd last digit") << "01 20 0" << QByteArray::fromHex("012000") << "";
    QTest::newRow("odd long") << "1A2" << QByteArray::fromHex("1A02") << "";
    QTest::newRow("lower case") << "ab cd" << QByteArray::fromHex("ABCD") << "";
    // When the second character of a pair is not hex, the lenient reader keeps the lead digit as
    // the byte (1Z gives 01, Z1 gives 00), and the typed reader names the pair.
    QTest::newRow("pair with valid lead digit") << "1Z" << QByteArray::fromHex("01") << "1Z";
    QTest::newRow("pair without lead digit") << "Z1" << QByteArray::fromHex("00") << "Z1";
    // Only the first bad pair is named, and the lenient reader still turns ZZ into 00.
    QTest::newRow("first of two bad pairs") << "01 2G ZZ" << QByteArray::fromHex("010200") << "2G";
    // After 1 and 2 pair across the blank, G3 forms the next pair, gives the single byte 00, and
    // is the pair named.
    QTest::newRow("pair formed across a blank") << "1 2G3" << QByteArray::fromHex("1200") << "G3";
    QTest::newRow("odd last character") << "01 2" << QByteArray::fromHex("0102") << "";
    QTest::newRow("odd last character not hex") << "01 G" << QByteArray::fromHex("0100") << "G";
    // A tab is not skipped like a blank. It pairs with the next 0 to give 00 and is named, and the
    // 2 left alone becomes 02.
    QTest::newRow("tab between pairs") << "01\t02" << QByteArray::fromHex("010002") << "\t0";
    // A full-width digit is not a hex digit, so the pair reads as 00.
    QTest::newRow("full-width digit")
        << QStringLiteral("0\uFF11") << QByteArray::fromHex("00") << QStringLiteral("0\uFF11");
    QTest::newRow("blanks only") << "   " << QByteArray() << "";
    QTest::newRow("empty") << "" << QByteArray() << "";
}

void TestTextParsing::hexTextToBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, badPair);
    // Compared in hex form so that a failure prints readable bytes.
    QCOMPARE(HexTextToBytes(text).toHex(' '), bytes.toHex(' '));
    const TypedHex typed = ReadTypedHex(text);
    QCOMPARE(typed.badPair, badPair);
    // Typed hex gives all bytes or none: any bad pair leaves the bytes empty.
    QCOMPARE(typed.bytes.toHex(' '), badPair.isEmpty() ? bytes.toHex(' ') : QByteArray());
}

void TestTextParsing::codePage() {
    // TextToHex writes each character's code-page value in hex with a trailing space and no
    // leading zero, so a tab gives "9 ". A two-byte character gives one group of four digits.
    QCOMPARE(TextToHex(QStringLiteral("AB")), QStringLiteral("41 42 "));
    QCOMPARE(TextToHex(QStringLiteral("\t")), QStringLiteral("9 "));
    QCOMPARE(TextToHex(QStringLiteral("中")), QStringLiteral("D6D0 "));
    QCOMPARE(TextToHex(QString()), QString());
    // toCodePage and fromCodePage map 中 to and from the same two bytes D6 D0, and ASCII passes
    // through as itself.
    QCOMPARE(toCodePage(QStringLiteral("中A")), QByteArray("\xD6\xD0"
                                                           "A"));
    QCOMPARE(fromCodePage(QByteArray("\xD6\xD0")), QStringLiteral("中"));
    // One mark per stray byte; pairs that form a character are shown as it; CR LF stay.
    QCOMPARE(dumpCharacters(QByteArray(":01\r\n")), QStringLiteral(":01\r\n"));
    QCOMPARE(dumpCharacters(QByteArray("\xD6\xD0")), QStringLiteral("中"));
    // 0x80 and 0xFF fit no character, and the final 0xD6 has no trail byte, so each gets its own
    // replacement mark.
    QCOMPARE(dumpCharacters(QByteArray("\x80\xFF\xD6", 3)), QStringLiteral("\uFFFD\uFFFD\uFFFD"));
}

// Control bytes below 0x20 show as the Unicode control pictures from U+2400 on, and DEL as U+2421.
// CR and LF are kept, so dumps keep their lines.
void TestTextParsing::controlBytesShowAsPictures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("dump");
    // 0x20 stays a plain space, 0x39 stays '9', and a lone 0xC0 becomes a replacement mark.
    QTest::newRow("NUL and SOH") << QByteArray("\x01\x20\x00\x39\xC0", 5)
                                 << QStringLiteral("\u2401 \u24009\uFFFD");
    QTest::newRow("text after NUL is kept")
        << QByteArray("\x00\x00OK", 4) << QStringLiteral("\u2400\u2400OK");
    QTest::newRow("tab, ESC, unit separator, DEL")
        << QByteArray("\t\x1B\x1F\x7F") << QStringLiteral("\u2409\u241B\u241F\u2421");
    QTest::newRow("CR and LF stay") << QByteArray("A\r\n\x00", 4) << QStringLiteral("A\r\n\u2400");
    // 0x00 after a lead byte is no trail byte: one mark for the lead, one picture for NUL.
    QTest::newRow("lead byte then NUL")
        << QByteArray("\xD6\x00", 2) << QStringLiteral("\uFFFD\u2400");
}

void TestTextParsing::controlBytesShowAsPictures() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, dump);
    const QString shown = dumpCharacters(bytes);
    QCOMPARE(shown, dump);
    // Every byte in these rows gives exactly one character. A two-byte character such as 中 would
    // break this check, so none appears in this table.
    QCOMPARE(shown.size(), bytes.size());
}

// QTEST_APPLESS_MAIN runs without an application object, since none of these checks needs an event
// loop.
QTEST_APPLESS_MAIN(TestTextParsing)
#include "tst_textparsing.moc"
