// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenWorkbench.h"
#include "WireFrames.h"

#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

using namespace torvane;

namespace {

// Collects the texts of the List1 items in order; the tests read this list to tell whether a
// button recorded anything.
QStringList entries(const OpenWorkbench& bench) {
    QStringList items;
    auto* list = bench.get<QListWidget>("List1");
    for (int i = 0; i < list->count(); ++i) {
        items << list->item(i)->text();
    }
    return items;
}

} // namespace

class TestRawTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsUnmapped_data();
    void sendsUnmapped();
    void crcButtonsShowBothOrders();
    void crcButtonsKeepBoxesWithoutBytes();
    void convertsTextToHex_data();
    void convertsTextToHex();
    void companionRecordsFrameAndSends();
    void companionWithEmptyBoxLeavesFlagForString();
    void recordsEvenWithPortClosed();
    void refusesTextOutsideCodePage();
    void refusesHexPairNotHex_data();
    void refusesHexPairNotHex();
    void crcRefusesHexPairNotHex();
};

// Each row types text into one box, clicks one button, and gives the exact bytes that must reach
// the far side. Text1 holds hex and Text5 holds a string sent through GBK.
void TestRawTools::sendsUnmapped_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("RTU") << "Text1"
                         << "01 20 00"
                         << "Command11" << hex("01200039C0");
    QTest::newRow("ASC") << "Text1"
                         << "01 20 00"
                         << "Command10" << QByteArray(":012000DF\r\n");
    QTest::newRow("hex as typed") << "Text1"
                                  << "01 20 00"
                                  << "Command1" << hex("012000");
    // Blanks are dropped before the digits are paired, so "1 2 3" pairs as 12 and 3. A lone last
    // digit is taken as a whole byte, so 3 becomes 03. In the next rows, 0 becomes 00 and
    // lower-case a is read as A.
    QTest::newRow("blanks between digits") << "Text1"
                                           << "1 2 3"
                                           << "Command1" << hex("1203");
    QTest::newRow("odd digit count") << "Text1"
                                     << "01 20 0"
                                     << "Command1" << hex("012000");
    QTest::newRow("lower case, odd") << "Text1"
                                     << "1a2"
                                     << "Command1" << hex("1A02");
    QTest::newRow("string") << "Text5"
                            << "AB"
                            << "Command37" << QByteArray("AB");
    QTest::newRow("string with a double-byte character")
        << "Text5" << QStringLiteral("中A") << "Command37" << hex("D6D041");
}

// Each send button switches the PLC mode off first, so the frame goes out as built.
void TestRawTools::sendsUnmapped() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QByteArray, sent);
    OpenWorkbench bench;
    // Turning the mode on first enables Text34, so the checks below can show that the send
    // switched it off.
    bench.setPlcMode(true);
    QVERIFY(bench.get("Text34")->isEnabled());
    bench.type(qPrintable(box), text);
    bench.click(qPrintable(button));
    QTRY_COMPARE(bench.line().toHex(' '), sent.toHex(' '));
    // After the send, Check2 is cleared and the PLC controls are disabled, and the log has no
    // PLC-format marker. Label44 counts the bytes sent, for example 5 for the RTU frame. None of
    // these buttons records to List1.
    QVERIFY(!bench.get<QCheckBox>("Check2")->isChecked());
    for (const char* name : {"Command3", "Option3", "Option4", "Text34"}) {
        QVERIFY2(!bench.get(name)->isEnabled(), name);
    }
    QVERIFY(!bench.window->sendLog().text().contains(QStringLiteral("西门子标准格式")));
    QTRY_COMPARE(bench.get<QLabel>("Label44")->text(), QString::number(sent.size()));
    QVERIFY(entries(bench).isEmpty());
}

void TestRawTools::crcButtonsShowBothOrders() {
    // The CRC buttons work only on the typed hex. Command8 puts the two check bytes of 01 20 00,
    // 39 then C0, into Text2 and Text3. Command2 puts them in the swapped order.
    OpenWorkbench bench(false);
    bench.setPlcMode(true);
    bench.type("Text1", QStringLiteral("01 20 00"));
    bench.click("Command8");
    QCOMPARE(bench.get<QLineEdit>("Text2")->text(), QStringLiteral("39"));
    QCOMPARE(bench.get<QLineEdit>("Text3")->text(), QStringLiteral("C0"));
    // Pressing Command2 twice gives the same swapped order, so it sets an order rather than
    // toggling one, and it leaves Check2 checked.
    for (int press = 0; press < 2; ++press) {
        bench.click("Command2");
        QCOMPARE(bench.get<QLineEdit>("Text2")->text(), QStringLiteral("C0"));
        QCOMPARE(bench.get<QLineEdit>("Text3")->text(), QStringLiteral("39"));
    }
    QVERIFY(bench.get<QCheckBox>("Check2")->isChecked());
}

void TestRawTools::crcButtonsKeepBoxesWithoutBytes() {
    OpenWorkbench bench(false);
    bench.type("Text2", QStringLiteral("AA"));
    bench.type("Text3", QStringLiteral("BB"));
    // An empty box and a box of blanks both give no bytes, so neither CRC button touches the
    // values already in Text2 and Text3.
    for (const QString& typed : {QString(), QStringLiteral("   ")}) {
        bench.type("Text1", typed);
        bench.click("Command8");
        bench.click("Command2");
        QCOMPARE(bench.get<QLineEdit>("Text2")->text(), QStringLiteral("AA"));
        QCOMPARE(bench.get<QLineEdit>("Text3")->text(), QStringLiteral("BB"));
    }
}

// Each row gives the text typed into Text5, the hex that Command5 writes into Text1, and the bytes
// that Command1 then sends from that hex.
void TestRawTools::convertsTextToHex_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hexText");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("AB") << "AB"
                        << "41 42 " << hex("4142");
    QTest::newRow("double-byte character") << QStringLiteral("中") << "D6D0 " << hex("D6D0");
    QTest::newRow("tab has no leading zero") << "\t"
                                             << "9 " << hex("09");
}

// The hex box then holds what a following "发16进制" sends.
void TestRawTools::convertsTextToHex() {
    QFETCH(QString, text);
    QFETCH(QString, hexText);
    QFETCH(QByteArray, sent);
    OpenWorkbench bench;
    bench.type("Text5", text);
    bench.click("Command5");
    QCOMPARE(bench.get<QLineEdit>("Text1")->text(), hexText);
    // Converting writes only the hex box; the empty send log shows that nothing went out before
    // Command1.
    QCOMPARE(bench.window->sendLog().text(), QString());
    bench.click("Command1");
    QTRY_COMPARE(bench.line().toHex(' '), sent.toHex(' '));
}

// Command80 records the frame with its CRC appended and also sends it, and it leaves RecordToList
// and Check2 cleared.
void TestRawTools::companionRecordsFrameAndSends() {
    OpenWorkbench bench;
    bench.setPlcMode(true);
    bench.type("Text1", QStringLiteral("01 20 00"));
    QCOMPARE(bench.get<QPushButton>("Command80")->toolTip(), QStringLiteral("添加高级命令"));
    bench.click("Command80");
    QCOMPARE(entries(bench), QStringList{QStringLiteral("01 20 00 39 C0 ")});
    QVERIFY(!bench.window->state().RecordToList);
    QVERIFY(!bench.get<QCheckBox>("Check2")->isChecked());
    // A plain RTU send afterwards sends again but adds no entry. Command77 then records the ASC
    // frame as its bytes in hex, and Command79 records the hex as typed.
    bench.click("Command11");
    QCOMPARE(entries(bench).size(), 1);
    bench.click("Command77");
    QCOMPARE(entries(bench).last(), QStringLiteral("3A 30 31 32 30 30 30 44 46 0D 0A "));
    bench.click("Command79");
    QCOMPARE(entries(bench).last(), QStringLiteral("01 20 00 "));
    // The line holds every frame in click order: the RTU frame from Command80, the same frame from
    // Command11, the ASC frame, and then the raw bytes from Command79.
    QTRY_COMPARE(
        bench.line().toHex(' '),
        (hex("01200039C0") + hex("01200039C0") + ":012000DF\r\n" + hex("012000")).toHex(' '));
}

void TestRawTools::companionWithEmptyBoxLeavesFlagForString() {
    OpenWorkbench bench;
    // With Text1 empty, Command79 records nothing but leaves RecordToList set. The next string
    // send then records the string and clears the flag.
    bench.click("Command79");
    QVERIFY(entries(bench).isEmpty());
    QVERIFY(bench.window->state().RecordToList);
    bench.type("Text5", QStringLiteral("AB"));
    bench.click("Command37");
    QCOMPARE(entries(bench), QStringList{QStringLiteral("AB")});
    QVERIFY(!bench.window->state().RecordToList);
    QTRY_COMPARE(bench.line(), QByteArray("AB"));
}

void TestRawTools::recordsEvenWithPortClosed() {
    // With false, the send log stays empty and Label44 stays at 0, yet the frame is still recorded
    // in List1.
    OpenWorkbench bench(false);
    bench.type("Text1", QStringLiteral("01 20 00"));
    bench.click("Command80");
    QCOMPARE(entries(bench), QStringList{QStringLiteral("01 20 00 39 C0 ")});
    QCOMPARE(bench.window->sendLog().text(), QString());
    QTRY_COMPARE(bench.get<QLabel>("Label44")->text(), QStringLiteral("0"));
}

// Nothing is guessed for a character GBK has no code for: the user is told, nothing is sent.
void TestRawTools::refusesTextOutsideCodePage() {
    OpenWorkbench bench;
    // The flag is set by hand so the test can see that a refused string clears it without
    // recording anything.
    bench.window->state().RecordToList = true;
    bench.type("Text5", QStringLiteral("A\u0E01"));
    bench.click("Command37");
    QVERIFY(bench.window->statusBar()->currentMessage().contains(QStringLiteral("\u0E01")));
    QVERIFY(entries(bench).isEmpty());
    QVERIFY(!bench.window->state().RecordToList);
    // A later hex send arriving on its own shows that the refused string put no bytes on the line.
    bench.type("Text1", QStringLiteral("55"));
    bench.click("Command1");
    QTRY_COMPARE(bench.line(), hex("55"));
}

// Each row names the button, the typed hex, and the quoted pair the status bar must name. For "01
// 2G ZZ" only the first bad pair is named, and for "01 G" the lone last character is named.
void TestRawTools::refusesHexPairNotHex_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("hex as typed") << "Command1"
                                  << "01 2G ZZ"
                                  << "“2G”";
    QTest::newRow("ASC") << "Command10"
                         << "01 20 0X"
                         << "“0X”";
    QTest::newRow("RTU") << "Command11"
                         << "01 20 -1"
                         << "“-1”";
    QTest::newRow("record and send hex") << "Command79"
                                         << "01 2G"
                                         << "“2G”";
    QTest::newRow("odd last character") << "Command1"
                                        << "01 G"
                                        << "“G”";
}

// Typed hex is never guessed at: the first pair that is not hex is named, nothing is sent or
// recorded, and a ">" flag is cleared as for any refused value.
void TestRawTools::refusesHexPairNotHex() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    OpenWorkbench bench;
    bench.window->state().RecordToList = true;
    bench.type("Text1", typed);
    bench.click(qPrintable(button));
    const QString message = bench.window->statusBar()->currentMessage();
    QVERIFY2(message.contains(named) && message.contains(QStringLiteral("16进制")),
             qPrintable(message));
    QVERIFY(entries(bench).isEmpty());
    QVERIFY(!bench.window->state().RecordToList);
    QCOMPARE(bench.window->sendLog().text(), QString());
    // What follows is all the far side gets.
    bench.type("Text1", QStringLiteral("55"));
    bench.click("Command1");
    QTRY_COMPARE(bench.line(), hex("55"));
    // Once the 55 has arrived, draining for 50 more finds nothing, so the refused click sent
    // nothing late either.
    QCOMPARE(bench.pty.drain(50), QByteArray());
}

void TestRawTools::crcRefusesHexPairNotHex() {
    // A refused CRC leaves the earlier values in Text2 and Text3 rather than clearing them.
    OpenWorkbench bench(false);
    bench.type("Text2", QStringLiteral("AA"));
    bench.type("Text3", QStringLiteral("BB"));
    bench.type("Text1", QStringLiteral("01 2G"));
    bench.click("Command8");
    QVERIFY2(bench.window->statusBar()->currentMessage().contains(QStringLiteral("“2G”")),
             qPrintable(bench.window->statusBar()->currentMessage()));
    QCOMPARE(bench.get<QLineEdit>("Text2")->text(), QStringLiteral("AA"));
    QCOMPARE(bench.get<QLineEdit>("Text3")->text(), QStringLiteral("BB"));
}

QTEST_MAIN(TestRawTools)
#include "tst_rawtools.moc"
