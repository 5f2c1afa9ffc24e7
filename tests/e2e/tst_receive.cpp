// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenWindow.h"

#include "WireFrames.h"
#include "link/LinkSession.h"
#include "ui/widgets/Lamp.h"

#include "ui/LogPane.h"
#include "ui/ScreenPacer.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>

#include <optional>

#include <unistd.h>

using namespace torvane;

class TestReceive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizeRuleAndClear();
    void repliesReachTheirControls();
    void aBurstOfRepliesRepaintsOnce();
    void aFloodKeepsEveryReply_data();
    void aFloodKeepsEveryReply();
    void aReplyToARequestNeverWaits();
};

void TestReceive::sizeRuleAndClear() {
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    window.receiveLog().prepend(QString(10001, u'x'));
    window.receiveLog().addBytes(3);
    QVERIFY(pty.write(rtu("012000")));
    QTRY_COMPARE(window.control<QLabel>("Label45")->text(), QStringLiteral("5"));
    QCOMPARE(
        window.receiveLog().text(),
        QStringLiteral("RecAsc:\u2401 \u24009\uFFFD\nRecHex:01 20 00 39 C0 \n请求握手命令:\n\r"));
    QTest::mouseClick(window.control<QPushButton>("Command36"), Qt::LeftButton);
    QCOMPARE(window.receiveLog().text(), QString());
    QTRY_COMPARE(window.control<QLabel>("Label45")->text(), QStringLiteral("0"));
}

void TestReceive::repliesReachTheirControls() {
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    // Several replies in one write: each is decoded on its own.
    QVERIFY(pty.write(rtu("0126040000"
                          "03E8") +
                      rtu("013B0405010201") + rtu("0142050100010002") +
                      rtu("01410502010300"
                          "0A") +
                      rtu("016004FFFFFFFF")));
    QTRY_COMPARE(window.control<QLineEdit>("Text31")->text(), QStringLiteral("01 03 00 0A "));
    QTRY_COMPARE(window.control<QLineEdit>("Text4")->text(), QStringLiteral("-1"));
    QCOMPARE(window.control<QLineEdit>("Text27")->text(), QStringLiteral(" 1000"));
    QCOMPARE(window.control<QLabel>("Label15")->text(), QStringLiteral("运动中"));
    const QColor red(255, 0, 0);
    const QColor off = window.palette().color(QPalette::WindowText);
    const QList<std::pair<const char*, QColor>> lamps{
        {"Shape1", red}, {"Shape2", off}, {"Shape3", red}, {"Shape4", off}, {"Shape5", off},
        {"Shape6", red}, {"Shape7", off}, {"Shape8", red}, {"Shape9", red}};
    for (const auto& [name, colour] : lamps) {
        QCOMPARE(window.control<Lamp>(name)->fillColor(), colour);
    }
}

// Fifty replies in one read: every byte is logged and counted, the speed box shows the last
// value, and it changed once or twice (the window's pace), not fifty times.
void TestReceive::aBurstOfRepliesRepaintsOnce() {
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    auto* speed = window.control<QLineEdit>("Text27");
    QSignalSpy changes(speed, &QLineEdit::textChanged);
    QByteArray burst;
    for (int value = 1; value <= 50; ++value) {
        burst += rtu("0126040000" + QByteArray::number(value, 16).rightJustified(4, '0'));
    }
    QVERIFY(pty.write(burst));
    QTRY_COMPARE(speed->text(), QStringLiteral(" 50"));
    QVERIFY2(changes.size() <= 2, qPrintable(QString::number(changes.size())));
    window.screenPacer().apply();
    QCOMPARE(window.control<QLabel>("Label45")->text(), QString::number(burst.size()));
    // Line breaks aside (the pane makes paragraphs of them), the pane shows the log whole.
    const auto unbroken = [](QString text) { return text.remove(u'\r').remove(u'\n'); };
    QCOMPARE(unbroken(window.control<LogPane>("RichTextBox1")->toPlainText()),
             unbroken(window.receiveLog().text()));
    QCOMPARE(window.receiveLog().text().count(QStringLiteral("RecHex:")), 50);
}

void TestReceive::aFloodKeepsEveryReply_data() {
    QTest::addColumn<int>("piece");
    QTest::newRow("reads of whole replies") << 18;
    QTest::newRow("reads ending inside replies") << 13;
}

// In a flood the port lets bytes gather between reads. Every reply still reaches the decoder
// once, whole and in order; the port never lets bytes wait while a half reply is gathering
// (its silence must be measured as it is); and once the line is quiet a lone reply is read.
void TestReceive::aFloodKeepsEveryReply() {
    QFETCH(int, piece);
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    QList<QByteArray> sent;
    for (int value = 0; value < 3000; ++value) {
        sent += rtu("0126040000" + QByteArray::number(value, 16).rightJustified(4, '0'));
    }
    const QByteArray line = sent.join();
    QList<QByteArray> decoded;
    connect(&window.session(), &LinkSession::replyDecoded,
            [&](const QByteArray& chunk, const ReplyDecoding&) { decoded += chunk; });
    qsizetype written = 0;
    bool waited = false;
    bool waitedOnHalfReply = false;
    QTimer writer;
    writer.setInterval(0);
    connect(&writer, &QTimer::timeout, [&] {
        // Between two passes of the event loop.
        const bool waiting = window.port().readsWaiting();
        waited = waited || waiting;
        waitedOnHalfReply =
            waitedOnHalfReply || (waiting && window.session().gatherer().holdsBytes());
        if (written == line.size()) {
            writer.stop();
            return;
        }
        const QByteArray bytes = line.mid(written, piece);
        const ssize_t taken = ::write(pty.masterFd(), bytes.constData(), size_t(bytes.size()));
        written += std::max<qsizetype>(taken, 0);
    });
    writer.start();
    QTRY_COMPARE_WITH_TIMEOUT(decoded.size(), sent.size(), 30000);
    QCOMPARE(decoded, sent);
    if (piece % 9 == 0) {
        QVERIFY(waited);
    }
    QVERIFY(!waitedOnHalfReply);

    QTRY_VERIFY(!window.port().readsWaiting());
    const QByteArray lone = rtu("0126040000FFFF");
    QVERIFY(pty.write(lone));
    QTRY_COMPARE(decoded.size(), sent.size() + 1);
    QCOMPARE(decoded.last(), lone);
}

// Bytes may gather only in a flood that nothing sent caused: in an exchange of requests and
// replies as fast as the line goes (a monitor, a list), each reply is read as it comes, and
// sending in a flood ends the wait at once.
void TestReceive::aReplyToARequestNeverWaits() {
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    const QByteArray request = rtu("012600");
    const QByteArray reply = rtu("01260400000001");
    int exchanges = 0;
    bool waited = false;
    QTimer far;
    far.setInterval(0);
    connect(&far, &QTimer::timeout, [&] {
        waited = waited || window.port().readsWaiting();
        if (++exchanges == 300) {
            far.stop();
            return;
        }
        QVERIFY(window.port().write(request));
        QVERIFY(pty.write(reply));
    });
    far.start();
    QTRY_VERIFY(!far.isActive());
    QVERIFY(!waited);

    // A flood with nothing sent until the port waits, then a request.
    QTimer flood;
    flood.setInterval(0);
    std::optional<bool> waitEnded;
    connect(&flood, &QTimer::timeout, [&] {
        if (!window.port().readsWaiting()) {
            QVERIFY(pty.write(reply));
            return;
        }
        flood.stop();
        QVERIFY(window.port().write(request));
        // Far less than the wait takes.
        QCoreApplication::processEvents();
        waitEnded = !window.port().readsWaiting();
    });
    flood.start();
    QTRY_VERIFY_WITH_TIMEOUT(waitEnded.has_value(), 10000);
    QVERIFY(*waitEnded);
}

QTEST_MAIN(TestReceive)
#include "tst_receive.moc"
