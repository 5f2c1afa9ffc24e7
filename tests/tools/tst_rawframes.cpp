// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/RawFrames.h"

#include <QTest>

using namespace torvane;

class TestRawFrames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textBytes_data();
    void textBytes();
    void textToHex_data();
    void textToHex();
    void refusesWhatHexBoxCannotShow();
};

// Each row gives the text, the bytes rawTextBytes must return, and a fragment that the problem
// text must contain. An empty fragment means no problem is expected. Every row that expects a
// problem also expects no bytes, so a refused conversion yields nothing partial.
void TestRawFrames::textBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("ASCII") << "AB 1" << QByteArray("AB 1") << "";
    QTest::newRow("double-byte character as its two bytes")
        << QStringLiteral("中") << QByteArray::fromHex("D6D0") << "";
    QTest::newRow("full-width comma") << QStringLiteral("，") << QByteArray::fromHex("A3AC") << "";
    QTest::newRow("Thai letter") << QStringLiteral("a\u0E01") << QByteArray() << "\u0E01";
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << QByteArray() << "\U0001F600";
    // A lone high surrogate is not a character, so this row only checks that the problem names
    // GBK.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray() << "GBK";
    // 32767 characters is the longest text accepted; refusesWhatHexBoxCannotShow checks that one
    // more is refused.
    QTest::newRow("longest text") << QString(32767, u'x') << QByteArray(32767, 'x') << "";
}

void TestRawFrames::textBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const TextBytes result = rawTextBytes(text);
    QCOMPARE(result.bytes.toHex(' '), bytes.toHex(' '));
    if (problem.isEmpty()) {
        QCOMPARE(result.problem, QString());
    } else {
        QVERIFY2(result.problem.contains(problem), qPrintable(result.problem));
    }
}

void TestRawFrames::textToHex_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("AB") << "AB"
                        << "41 42 ";
    QTest::newRow("empty") << ""
                           << "";
    // Bytes below 0x10 are written with a single digit, so tab and newline become "9 A ". Every
    // byte ends with a space, whether it is written with one digit or two.
    QTest::newRow("no leading zero") << "\t\n"
                                     << "9 A ";
    QTest::newRow("double-byte character") << QStringLiteral("中A") << "D6D0 41 ";
}

void TestRawFrames::textToHex() {
    QFETCH(QString, text);
    QFETCH(QString, hex);
    const HexText result = rawTextToHex(text);
    QCOMPARE(result.hex, hex);
    QCOMPARE(result.problem, QString());
}

// A conversion the hex box cannot show (too long for it, or a character without a GBK code)
// is refused rather than cut short or guessed.
void TestRawFrames::refusesWhatHexBoxCannotShow() {
    QVERIFY(!rawTextBytes(QString(32768, u'x')).problem.isEmpty());
    QVERIFY(!rawTextToHex(QString(32768, u'x')).problem.isEmpty());
    QVERIFY(rawTextToHex(QStringLiteral("a\u0E01")).problem.contains(QStringLiteral("\u0E01")));
    // Each "x" becomes "78 ", which is three characters. So 10922 characters give 32766, which
    // still fits. 10923 characters give 32769, which is over 32767, and the problem names that
    // length while the hex stays empty.
    QCOMPARE(rawTextToHex(QString(10922, u'x')).hex.size(), 32766);
    const HexText tooLong = rawTextToHex(QString(10923, u'x'));
    QCOMPARE(tooLong.hex, QString());
    QVERIFY(tooLong.problem.contains(QStringLiteral("32769")));
}

QTEST_APPLESS_MAIN(TestRawFrames)
#include "tst_rawframes.moc"
