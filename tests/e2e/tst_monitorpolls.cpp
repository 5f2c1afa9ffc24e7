// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenWindow.h"
#include "PtyPair.h"
#include "link/FrameCodec.h"
#include "link/LogModel.h"
#include "tools/PollRound.h"
#include "ui/FrmMain.h"
#include "ui/monitor/MonitorPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using namespace torvane;

// The live monitor polling address 1 through the window, the test playing the driver on the
// far side of a pty.
namespace {

// The only query the monitor sends here, framed for RTU by BuildFrame; each pty.read(5) below
// takes exactly one copy of it.
const QByteArray kPositionQuery = BuildFrame(QByteArray::fromHex("013700"), ProtocolMode::Rtu);

// Builds the driver's answer: address 1, function 0x37, byte count 4, then the position high byte
// first, e.g. 54000 = 0x0000D2F0 gives 00 00 D2 F0 ahead of the checksum.
QByteArray positionReply(quint32 position) {
    QByteArray bytes = QByteArray::fromHex("013704");
    for (int shift = 24; shift >= 0; shift -= 8) {
        // char() keeps the low 8 bits of each shift, so shifts 24, 16, 8 and 0 give the four bytes
        // in order.
        bytes.append(char(position >> shift));
    }
    return BuildFrame(bytes, ProtocolMode::Rtu);
}

MonitorPage& monitorOf(FrmMain& window) {
    return *window.control<MonitorPage>(QStringLiteral("MonitorPage"));
}

} // namespace

Q_DECLARE_METATYPE(PollQuantity)

class TestMonitorPolls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QSignalSpy can only store signal arguments of types registered with the meta-type system,
    // and the round's signals carry PollQuantity.
    void initTestCase() { qRegisterMetaType<PollQuantity>(); }
    void lateReplyIsNeitherLoggedNorShown_data();
    void lateReplyIsNeitherLoggedNorShown();
    void closingThePortStopsThePolls();
};

// The box and the receive log text are checked against this flag, so the same late reply is run
// with poll frames logged and not logged.
void TestMonitorPolls::lateReplyIsNeitherLoggedNorShown_data() {
    QTest::addColumn<bool>("logFrames");
    QTest::newRow("poll frames kept out of the logs") << false;
    QTest::newRow("poll frames logged") << true;
}

void TestMonitorPolls::lateReplyIsNeitherLoggedNorShown() {
    QFETCH(bool, logFrames);
    PtyPair pty;
    QVERIFY(pty.isValid());
    FrmMain window;
    QVERIFY(openOnPty(window, pty, QStringLiteral("19200")));
    MonitorPage& page = monitorOf(window);
    page.findChild<QCheckBox*>(QStringLiteral("MonitorLogFrames"))->setChecked(logFrames);
    // Room for the test to answer in time on a loaded machine, and a round that starts after
    // the previous one's query has been given up on.
    page.round().setTimeoutMs(400);
    page.findChild<QSpinBox*>(QStringLiteral("MonitorPeriod"))->setValue(600);
    auto* box = window.control<QLineEdit>(QStringLiteral("Text18"));
    // Taken before polling starts: with logging off the box must still read this at the end.
    const QString before = box->text().trimmed();
    QSignalSpy timedOut(&page.round(), &PollRound::timedOut);
    QSignalSpy sampled(&page.round(), &PollRound::sampled);
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("MonitorStart")), Qt::LeftButton);

    // The first query goes unanswered until after its timeout; the second is answered at once.
    QCOMPARE(pty.read(5), kPositionQuery);
    // Blocks until the round gives up on the first query after 400 ms, failing after QSignalSpy's
    // default five seconds.
    QVERIFY(timedOut.wait());
    QCOMPARE(pty.read(5), kPositionQuery);
    // Both replies are well formed; only their order decides which one is late: the newer answers
    // the outstanding query, the older comes after it was answered.
    const QByteArray newer = positionReply(54000);
    const QByteArray older = positionReply(10000);
    QVERIFY(pty.write(newer));
    QTRY_COMPARE(sampled.size(), 1);
    // Logged poll replies reach their box.
    const QString shown = logFrames ? QStringLiteral("54000") : before;
    QTRY_COMPARE(box->text().trimmed(), shown);
    QVERIFY(pty.write(older));
    QTRY_COMPARE(page.round().lateReplies(), 1);
    // Both replies count toward the receive log's bytes in either row, though only the newer
    // appears in its text when logging is on.
    QTRY_COMPARE(window.receiveLog().byteCount(), newer.size() + older.size());
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("MonitorStop")), Qt::LeftButton);

    QCOMPARE(sampled.size(), 1);
    // Argument 2 of the one sample holds the values read: 54000 from the newer reply, never 10000.
    QCOMPARE(sampled[0][2].value<QList<qint64>>(), QList<qint64>{54000});
    const QString log = window.receiveLog().text();
    QVERIFY2(!log.contains(FormatHexPairs(older)), qPrintable(log));
    QCOMPARE(log.contains(FormatHexPairs(newer)), logFrames);
    // The late reply never reaches the box.
    QTest::qWait(100);
    QCOMPARE(box->text().trimmed(), shown);
    QVERIFY2(page.findChild<QLabel*>(QStringLiteral("MonitorReplyTiming"))
                 ->text()
                 .contains(QStringLiteral("迟到应答：1")),
             qPrintable(page.findChild<QLabel*>(QStringLiteral("MonitorReplyTiming"))->text()));
}

void TestMonitorPolls::closingThePortStopsThePolls() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    FrmMain window;
    QVERIFY(openOnPty(window, pty, QStringLiteral("19200")));
    MonitorPage& page = monitorOf(window);
    page.findChild<QSpinBox*>(QStringLiteral("MonitorPeriod"))->setValue(20);
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("MonitorStart")), Qt::LeftButton);
    // With a 20 ms period two rounds have run before the ten bytes arrive.
    QCOMPARE(pty.read(10), kPositionQuery + kPositionQuery);

    QTest::mouseClick(window.control<QPushButton>(QStringLiteral("Command33")), Qt::LeftButton);
    QVERIFY(!window.port().isOpen());
    // Taken right after the close, so any timeout counted from here on would come from polling a
    // closed port.
    const qint64 timeouts = page.round().timeouts();
    // Nothing more reaches the line, and nothing is counted as a timeout.
    pty.read(1024, 100);
    QCOMPARE(pty.read(1, 500), QByteArray());
    QCOMPARE(page.round().timeouts(), timeouts);
    // The round keeps running while the port is closed, which is why reopening with Command32
    // resumes the queries without pressing start again.
    QVERIFY(page.round().isRunning());

    QTest::mouseClick(window.control<QPushButton>(QStringLiteral("Command32")), Qt::LeftButton);
    QVERIFY(window.port().isOpen());
    QCOMPARE(pty.read(10), kPositionQuery + kPositionQuery);
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("MonitorStop")), Qt::LeftButton);
}

QTEST_MAIN(TestMonitorPolls)
#include "tst_monitorpolls.moc"
