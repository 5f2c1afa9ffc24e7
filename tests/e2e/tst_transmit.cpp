// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenWindow.h"
#include "ReferenceChecksums.h"
#include "ui/LogPane.h"
#include "ui/monitor/MonitorPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QStatusBar>

using namespace torvane;

class TestTransmit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handshake_data();
    void handshake();
    void closedPortLogsNothing_data();
    void closedPortLogsNothing();
    void closedPortListTickIsSaid();
    void sizeRuleEmptiesLogFirst_data();
    void sizeRuleEmptiesLogFirst();
    void refusedValueSendsNothing();
    void unreadableAddressSendsNothing_data();
    void unreadableAddressSendsNothing();
    void zerosTypedAsSuchBroadcast_data();
    void zerosTypedAsSuchBroadcast();
    void monitorRefusesUnreadableAddress_data();
    void monitorRefusesUnreadableAddress();
    void fastSeriesOfSends();
    void clickIsOnTheLineWhenItReturns_data();
    void clickIsOnTheLineWhenItReturns();
};

namespace {

// What the far side holds, read without running the window's event loop.
QByteArray readWithoutEvents(PtyPair& pty) {
    QByteArray out;
    char buffer[256];
    pollfd p{pty.masterFd(), POLLIN, 0};
    // Waits up to 200 ms for the first bytes, then only 20 ms for each further chunk, so a quiet
    // line costs 200 ms and a burst ends soon after its last byte; a read error or end of file
    // also stops the loop.
    while (::poll(&p, 1, out.isEmpty() ? 200 : 20) > 0) {
        const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        out.append(buffer, n);
    }
    return out;
}

} // namespace

void TestTransmit::handshake_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("dump");
    // The RTU frame is 01 20 00 followed by its CRC bytes 39 C0. In the Asc dump each byte becomes
    // one character: 01 and 00 show as control pictures U+2401 and U+2400, 20 as a space, 39 as
    // '9', and C0, outside ASCII, as U+FFFD.
    QTest::newRow("RTU") << "Modbus RTU" << QByteArray::fromHex("01200039C0")
                         << QStringLiteral("\u2401 \u24009\uFFFD");
    // The ASC LRC is the two's complement of the byte sum: 0x01 + 0x20 + 0x00 = 0x21, and 0x100 −
    // 0x21 = 0xDF, framed by ':' and CR LF.
    QTest::newRow("ASC") << "Modbus ASC" << QByteArray(":012000DF\r\n")
                         << QStringLiteral(":012000DF\r\n");
}

void TestTransmit::handshake() {
    QFETCH(QString, mode);
    QFETCH(QByteArray, wire);
    QFETCH(QString, dump);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    window.control<QComboBox>("Combo7")->setEditText(mode);
    // Label44 counts sent bytes; it must read 0 before the click so the later check against
    // wire.size() counts just this one request.
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), QStringLiteral("0"));
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    // The click writes exactly the frame: the drain finds no trailing byte within 50 ms.
    QCOMPARE(pty.read(wire.size()), wire);
    QCOMPARE(pty.drain(50), QByteArray());
    // The hex line lists each byte in upper case followed by a space, e.g. "01 20 00 39 C0 ".
    const QString hex = QString::fromLatin1(wire.toHex(' ').toUpper()) + u' ';
    QCOMPARE(window.sendLog().text(), QStringLiteral("SndAsc:") + dump + u'\n' +
                                          QStringLiteral("SndHex:") + hex + u'\n' +
                                          QStringLiteral("请求握手命令:\n\r"));
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), QString::number(wire.size()));
    auto* pane = window.control<LogPane>("RichTextBox2");
    // The LogPane fills later than the log model, so the test only waits for it to show some text.
    QTRY_COMPARE(pane->toPlainText().isEmpty(), false);
}

void TestTransmit::closedPortLogsNothing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::newRow("handshake button") << ""
                                      << ""
                                      << "Command12";
    QTest::newRow("baud rate button") << ""
                                      << ""
                                      << "Command16";
    QTest::newRow("raw hex") << "Text1"
                             << "01 20 00"
                             << "Command1";
    QTest::newRow("raw RTU") << "Text1"
                             << "01 20 00"
                             << "Command11";
    QTest::newRow("raw string") << "Text5"
                                << "AB"
                                << "Command37";
}

// An attempt to send on a closed port is said once in the status bar; nothing is logged or
// counted.
void TestTransmit::closedPortLogsNothing() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, button);
    FrmMain window;
    // Rows without a box only press the button; the others first fill the field that button sends
    // from.
    if (!box.isEmpty()) {
        window.control<QLineEdit>(box)->setText(text);
    }
    // The spy is set up before the click and counts every status-bar change the click causes; a
    // count of one means the refusal is said once.
    QSignalSpy messages(window.statusBar(), &QStatusBar::messageChanged);
    QTest::mouseClick(window.control<QPushButton>(button), Qt::LeftButton);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("串口未打开，命令未发送"));
    QCOMPARE(window.sendLog().text(), QString());
    // QTRY lets any pending counter update run first, so a late count would still be caught.
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), QStringLiteral("0"));
}

void TestTransmit::closedPortListTickIsSaid() {
    FrmMain window;
    window.control<QListWidget>("List1")->addItem(QStringLiteral("01 20 00 39 C0 "));
    window.control<QLineEdit>("Text22")->setText(QStringLiteral("10"));
    // With an item in List1 and Text22 filled, ticking Check1 would start running the list; on the
    // closed port the refusal happens before setChecked returns.
    window.control<QCheckBox>("Check1")->setChecked(true);
    // Refused at once: the box does not stay ticked as if a run went on.
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("串口未打开，命令列表未运行：请先打开串口"));
    QVERIFY(!window.control<QCheckBox>("Check1")->isChecked());
    QCOMPARE(window.sendLog().text(), QString());
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), QStringLiteral("0"));
}

void TestTransmit::sizeRuleEmptiesLogFirst_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("10000 stays") << 10000 << false;
    QTest::newRow("10001 is emptied") << 10001 << true;
}

void TestTransmit::sizeRuleEmptiesLogFirst() {
    QFETCH(int, before);
    QFETCH(bool, emptied);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    // The log starts with before characters, and addBytes(7) puts the counter at 7, so the count
    // below is 7 + 5 = 12 when the log is kept and 0 + 5 = 5 when it is emptied and its count
    // reset.
    window.sendLog().prepend(QString(before, u'x'));
    window.sendLog().addBytes(7);
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    const QString entry = QStringLiteral("SndAsc:\u2401 \u24009\uFFFD\nSndHex:01 20 00 39 C0 \n"
                                         "请求握手命令:\n\r");
    // At 10000 characters the old text stays behind the new entry; at 10001 it is emptied before
    // the entry is added, testing both sides of the bound.
    QTRY_COMPARE(window.sendLog().text(), emptied ? entry : entry + QString(before, u'x'));
    QTRY_COMPARE(window.control<QLabel>("Label44")->text(), emptied ? "5" : "12");
}

void TestTransmit::refusedValueSendsNothing() {
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    auto* address = window.control<QLineEdit>("Text23");
    // 100 is outside the 0–FF range the status bar names, so the click must be refused.
    address->setText(QStringLiteral("100"));
    // Set beforehand to show that a refused send also clears it.
    window.state().RecordToList = true;
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    QCOMPARE(pty.drain(50), QByteArray());
    QCOMPARE(window.sendLog().text(), QString());
    QVERIFY(!window.state().RecordToList);
    QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("设备操作地址(Hex)")));
    QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("0–FF")));
    QVERIFY(!address->styleSheet().isEmpty());
    // Deleting the last digit leaves 10, and the warning style goes as soon as the text changes,
    // before any click.
    QTest::keyClick(address, Qt::Key_Backspace);
    QVERIFY(address->styleSheet().isEmpty());
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    // 10 is read as hex, so the frame starts with byte 0x10: 10 20 00 plus two CRC bytes, five in
    // all.
    QCOMPARE(pty.read(5), withReferenceCrc(QByteArray::fromHex("102000")));
}

void TestTransmit::unreadableAddressSendsNothing_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("button");
    QTest::newRow("empty, handshake") << ""
                                      << "Command12";
    QTest::newRow("blanks, handshake") << "   "
                                       << "Command12";
    // A sign, a word or a 0x prefix all refuse, just as empty and blank boxes do.
    QTest::newRow("-0, handshake") << "-0"
                                   << "Command12";
    QTest::newRow("NaN, handshake") << "NaN"
                                    << "Command12";
    QTest::newRow("0x10, handshake") << "0x10"
                                     << "Command12";
    // These rows press other buttons with an empty box, each of which must refuse the same way.
    QTest::newRow("empty, record and read speed") << ""
                                                  << "Command51";
    QTest::newRow("empty, LastChr") << ""
                                    << "Command78";
    QTest::newRow("empty, stop") << ""
                                 << "Command23";
}

// Address 00 reaches every drive: a box with nothing readable refuses, naming the field; a
// ">" companion records nothing.
void TestTransmit::unreadableAddressSendsNothing() {
    QFETCH(QString, address);
    QFETCH(QString, button);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    window.control<QLineEdit>("Text23")->setText(address);
    // Saved so the test can see a refused click leaves Command78's caption as it was.
    const QString lastChrCaption = window.control<QPushButton>("Command78")->text();
    QTest::mouseClick(window.control<QPushButton>(button), Qt::LeftButton);
    QVERIFY2(window.statusBar()->currentMessage().contains(QStringLiteral("设备操作地址(Hex)")),
             qPrintable(window.statusBar()->currentMessage()));
    QVERIFY(!window.state().RecordToList);
    QCOMPARE(window.control<QListWidget>("List1")->count(), 0);
    QCOMPARE(window.control<QPushButton>("Command78")->text(), lastChrCaption);
    // What follows is all the far side gets.
    window.control<QLineEdit>("Text23")->setText(QStringLiteral("2"));
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    const QByteArray handshake = withReferenceCrc(QByteArray::fromHex("022000"));
    QCOMPARE(pty.read(handshake.size()), handshake);
    // An empty drain after the handshake shows the refused click put no bytes on the line.
    QCOMPARE(pty.drain(50), QByteArray());
}

void TestTransmit::zerosTypedAsSuchBroadcast_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("0") << "0";
    QTest::newRow("00") << "00";
    // Blanks around a zero are trimmed, unlike a box of blanks alone, which is refused.
    QTest::newRow("blanks around") << " 0 ";
}

void TestTransmit::zerosTypedAsSuchBroadcast() {
    QFETCH(QString, address);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    window.control<QLineEdit>("Text23")->setText(address);
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    // Each spelling of zero gives address byte 00, the frame 00 20 00 with its CRC.
    const QByteArray handshake = withReferenceCrc(QByteArray::fromHex("002000"));
    QCOMPARE(pty.read(handshake.size()), handshake);
}

void TestTransmit::monitorRefusesUnreadableAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << "";
    QTest::newRow("NaN") << "NaN";
    // 100 reads as a number but is larger than FF, so it does not fit the one-byte address.
    QTest::newRow("above FF") << "100";
}

// The monitor polls the address of the box: one it cannot read (or that does not fit) starts
// no polling at all.
void TestTransmit::monitorRefusesUnreadableAddress() {
    QFETCH(QString, address);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    window.control<QLineEdit>("Text23")->setText(address);
    auto* monitor = window.control<MonitorPage>("MonitorPage");
    QTest::mouseClick(window.control<QPushButton>("MonitorStart"), Qt::LeftButton);
    // The round stays idle, the start button stays enabled for another try, and no byte reaches
    // the line within 100 ms.
    QVERIFY(!monitor->round().isRunning());
    QVERIFY(window.control<QPushButton>("MonitorStart")->isEnabled());
    QVERIFY2(window.statusBar()->currentMessage().contains(QStringLiteral("设备操作地址(Hex)")),
             qPrintable(window.statusBar()->currentMessage()));
    QCOMPARE(pty.drain(100), QByteArray());
}

void TestTransmit::fastSeriesOfSends() {
    PtyPair pty;
    FrmMain window;
    window.show();
    QVERIFY(openOnPty(window, pty, QStringLiteral("115200")));
    auto* button = window.control<QPushButton>("Command12");
    QByteArray received;
    for (int i = 0; i < 1000; ++i) {
        button->click();
        // processEvents lets the port write what each click queued, and drain(0) takes what has
        // arrived without waiting.
        QCoreApplication::processEvents();
        received += pty.drain(0);
    }
    // The rest is read to make up 1000 × 5 = 5000 bytes; a lost or doubled frame changes the
    // count.
    received += pty.read(5000 - received.size());
    QCOMPARE(received.size(), 5000);
    // The log is emptied as it passes its limit, so after 1000 entries it stays within 100
    // characters of LogModel::kLimit.
    QVERIFY(window.sendLog().text().size() <= LogModel::kLimit + 100);
    auto* pane = window.control<LogPane>("RichTextBox2");
    // The view catches up with the model within a refresh period.
    QTRY_VERIFY(pane->toPlainText().startsWith(QStringLiteral("SndAsc:")));
    QTRY_COMPARE(pane->toPlainText().size(), window.sendLog().text().size());
}

void TestTransmit::clickIsOnTheLineWhenItReturns_data() {
    QTest::addColumn<QByteArray>("heldByPort");
    QTest::newRow("quiet port") << QByteArray();
    QTest::newRow("port still holds bytes") << QByteArray("held");
}

void TestTransmit::clickIsOnTheLineWhenItReturns() {
    QFETCH(QByteArray, heldByPort);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    const QByteArray request = QByteArray::fromHex("01200039C0");
    // Bytes the port buffers go out on the event loop's next pass; a click must not pass them.
    window.port().serialPort().write(heldByPort);
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    if (heldByPort.isEmpty()) {
        QCOMPARE(readWithoutEvents(pty), request);
        // With nothing held, the request is on the line before the event loop runs again, and the
        // counter already holds its five bytes.
        QCOMPARE(window.sendLog().byteCount(), request.size());
    } else {
        // With bytes held, nothing is readable until events run; then the held bytes come first,
        // followed by the request.
        QCOMPARE(readWithoutEvents(pty), QByteArray());
        QCOMPARE(pty.read(heldByPort.size() + request.size()), heldByPort + request);
    }
}

QTEST_MAIN(TestTransmit)
#include "tst_transmit.moc"
