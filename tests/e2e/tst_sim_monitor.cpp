// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchWithSimulator.h"

#include "link/LogModel.h"
#include "tools/PollRound.h"
#include "ui/monitor/MonitorPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

using namespace torvane;

// Polling and scanning through the window and the real simulator.
namespace {

using Values = QList<qint64>;

// Turns a hex payload, address byte first, into an RTU frame with BuildFrame, so each test can
// write its requests in short hex form.
QByteArray request(const char* text) {
    return BuildFrame(QByteArray::fromHex(text), ProtocolMode::Rtu);
}

// Every test reaches the monitor through the window's control named MonitorPage.
MonitorPage& monitorOf(BenchWithSimulator& bench) {
    return *bench.window.control<MonitorPage>(QStringLiteral("MonitorPage"));
}

// Sets the polled quantities to exactly the named boxes: every other checkbox on the page is
// unchecked, except MonitorLogFrames and MonitorAutoScale, which are left as they were. Without
// this, boxes checked by default would add quantities to every round.
void choose(MonitorPage& page, const QStringList& boxes) {
    for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
        if (box->objectName() != QStringLiteral("MonitorLogFrames") &&
            box->objectName() != QStringLiteral("MonitorAutoScale")) {
            box->setChecked(boxes.contains(box->objectName()));
        }
    }
}

// The values of one quantity, in the order they came.
Values valuesOf(const QSignalSpy& spy, PollQuantity quantity) {
    // Reads the spied sampled signal as argument 0 for the quantity and argument 2 for a list of
    // values, of which only the first is kept. The address in argument 3 is not looked at, so this
    // suits only tests that poll a single drive.
    Values values;
    for (const QList<QVariant>& sample : spy) {
        if (sample[0].value<PollQuantity>() == quantity) {
            values << sample[2].value<Values>().first();
        }
    }
    return values;
}

} // namespace

// Lets QVariant::value<PollQuantity>() unpack argument 0; initTestCase also registers the type so
// QSignalSpy can store it.
Q_DECLARE_METATYPE(PollQuantity)

class TestSimMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<PollQuantity>(); }
    void samplesFollowAMove();
    void fourDrivesMovingTogether();
    void driveGoneMidPollTimesOutWithoutStalling();
    void scanFindsDrivesAtTwoSpeeds();
    void scanOfTheWholeBusFindsTheLastAddress();
};

void TestSimMonitor::samplesFollowAMove() {
    BenchWithSimulator bench;
    QVERIFY(bench.start());
    MonitorPage& page = monitorOf(bench);
    choose(page, {QStringLiteral("MonitorAbsolute"), QStringLiteral("MonitorClosedLoopAbsolute"),
                  QStringLiteral("MonitorFollowingError")});
    // A short period makes many polls fall inside the roughly 2.5 s move, which the distinct-value
    // check below needs.
    page.findChild<QSpinBox*>(QStringLiteral("MonitorPeriod"))->setValue(20);
    QSignalSpy samples(&page.round(), &PollRound::sampled);
    bench.click("MonitorStart");
    QVERIFY(page.round().isRunning());
    // 20000 pulses at up to 10000 pulses/s: about 2.5 s.
    bench.window.SendComm(request("013104 00004E20"));
    // Reaching 20000 in a sample means the move has ended at its target.
    QTRY_VERIFY_WITH_TIMEOUT(valuesOf(samples, PollQuantity::Absolute).contains(20000), 15000);
    // More than 20 further samples are taken after the end, so the last sample of each quantity
    // comes from a drive at rest; errors.last() being 0 relies on this.
    const qsizetype atEnd = samples.size();
    QTRY_VERIFY(samples.size() > atEnd + 20);
    bench.click("MonitorStop");

    for (const PollQuantity quantity : {PollQuantity::Absolute, PollQuantity::ClosedLoopAbsolute}) {
        const Values values = valuesOf(samples, quantity);
        // A forward move only counts up, so each series is non-decreasing; more than 20 distinct
        // values shows the polls saw the move in progress, not just its two ends.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        const QSet<qint64> distinct(values.begin(), values.end());
        QVERIFY2(distinct.size() > 20, qPrintable(QString::number(distinct.size())));
        QCOMPARE(values.last(), 20000);
    }
    // The encoder trails while moving and catches up at rest.
    const Values errors = valuesOf(samples, PollQuantity::FollowingError);
    QVERIFY(*std::max_element(errors.begin(), errors.end()) > 0);
    QCOMPARE(errors.last(), 0);
    // Poll frames are counted but not logged: the send log names the move alone.
    QVERIFY(!bench.window.sendLog().text().contains(QStringLiteral("查询运动绝对位置")));
    QVERIFY(bench.window.sendLog().text().contains(QStringLiteral("开始运动")));
    QVERIFY(!bench.window.receiveLog().text().contains(QStringLiteral("查询运动绝对位置")));
    const qsizetype queries = valuesOf(samples, PollQuantity::Absolute).size() +
                              valuesOf(samples, PollQuantity::ClosedLoopAbsolute).size();
    // The 9 is the length of the move frame; each position query adds at least 5, the length of
    // the query frames in the command-list tests. The check holds only if poll frames are counted
    // in the send log's bytes even though their text is left out.
    QVERIFY(bench.window.sendLog().byteCount() >= 9 + 5 * queries);
}

void TestSimMonitor::fourDrivesMovingTogether() {
    BenchWithSimulator bench;
    QVERIFY(bench.start({QStringLiteral("--addresses"), QStringLiteral("1,2,3,4,7")}));
    MonitorPage& page = monitorOf(bench);
    choose(page, {QStringLiteral("MonitorAbsolute"), QStringLiteral("MonitorFollowingError")});
    // The simulator has drives 1, 2, 3, 4 and 7, but the monitor is told only 1 to 4, so drive 7
    // is present and must still be skipped.
    page.findChild<QLineEdit*>(QStringLiteral("MonitorAddresses"))->setText(QStringLiteral("1-4"));
    page.findChild<QSpinBox*>(QStringLiteral("MonitorPeriod"))->setValue(0);
    QSignalSpy samples(&page.round(), &PollRound::sampled);
    bench.click("MonitorStart");
    QVERIFY(page.round().isRunning());
    // Each drive its own distance: 10000 pulses times its address.
    for (quint8 address = 1; address <= 4; ++address) {
        // The 00 placeholder is overwritten with the address, and the distance is appended as four
        // bytes, shifts 24, 16, 8, 0: for address 3, 30000 gives 00 00 75 30.
        QByteArray move = QByteArray::fromHex("003104");
        move[0] = char(address);
        const quint32 distance = 10000u * address;
        for (int shift = 24; shift >= 0; shift -= 8) {
            move.append(char(distance >> shift));
        }
        bench.window.SendComm(BuildFrame(move, ProtocolMode::Rtu));
    }
    // Like valuesOf, but it also filters on the address in argument 3, because four drives share
    // one spy.
    const auto seriesOf = [&samples](quint8 address, PollQuantity quantity) {
        Values values;
        for (const QList<QVariant>& sample : std::as_const(samples)) {
            if (sample[0].value<PollQuantity>() == quantity &&
                sample[3].value<quint8>() == address) {
                values << sample[2].value<Values>().first();
            }
        }
        return values;
    };
    // Drive 4 has the longest move, 40000 pulses, so this test waits for it and allows 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(seriesOf(4, PollQuantity::Absolute).contains(40000), 30000);
    const qsizetype atEnd = samples.size();
    // More than 40 further samples are taken, so that the last sample of every drive comes from a
    // drive at rest.
    QTRY_VERIFY(samples.size() > atEnd + 40);
    bench.click("MonitorStop");

    for (quint8 address = 1; address <= 4; ++address) {
        const Values positions = seriesOf(address, PollQuantity::Absolute);
        QVERIFY2(std::is_sorted(positions.begin(), positions.end()),
                 qPrintable(QString::number(address)));
        QVERIFY2(QSet<qint64>(positions.begin(), positions.end()).size() > 10,
                 qPrintable(QString::number(positions.size())));
        QCOMPARE(positions.last(), 10000 * address);
        // The encoder trails while moving and catches up at rest, on every drive.
        const Values errors = seriesOf(address, PollQuantity::FollowingError);
        QVERIFY(*std::max_element(errors.begin(), errors.end()) > 0);
        QCOMPARE(errors.last(), 0);
    }
    // The drive left out of the list is never asked.
    QVERIFY(seriesOf(7, PollQuantity::Absolute).isEmpty());
}

void TestSimMonitor::driveGoneMidPollTimesOutWithoutStalling() {
    BenchWithSimulator bench;
    QVERIFY(bench.start());
    MonitorPage& page = monitorOf(bench);
    choose(page, {QStringLiteral("MonitorSpeed"), QStringLiteral("MonitorRelative")});
    page.findChild<QSpinBox*>(QStringLiteral("MonitorPeriod"))->setValue(10);
    QSignalSpy samples(&page.round(), &PollRound::sampled);
    QSignalSpy rounds(&page.round(), &PollRound::roundFinished);
    bench.click("MonitorStart");
    // Polling must be running before the button's query, so that the query is slotted in between
    // poll queries.
    QTRY_VERIFY(samples.size() > 10);
    // A button's query goes between two poll queries and its reply reaches its box.
    bench.window.SendComm(request("012600"));
    QTRY_COMPARE(bench.text("Text27"), QStringLiteral(" 500"));
    // The driver moves to address 7: address 1 answers no more.
    bench.window.SendComm(request("01220107"));
    QTRY_VERIFY(page.round().timeouts() >= 6);
    // After the timeouts, rounds must go on finishing, more than three more, while samples grow by
    // at most one, a reply possibly already under way. A round that waited forever on the lost
    // drive would stop the round count.
    const qsizetype roundsSoFar = rounds.size();
    const qsizetype samplesSoFar = samples.size();
    QTRY_VERIFY(rounds.size() > roundsSoFar + 3);
    QVERIFY(samples.size() <= samplesSoFar + 1);
    // The label shows the round's own timeout count, read at the same moment.
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("MonitorTimeouts"))->text(),
             QStringLiteral("超时：%1").arg(page.round().timeouts()));
    // Buttons still reach the line, and the driver at its new address answers.
    bench.window.SendComm(request("072800"));
    QTRY_COMPARE(bench.text("Text26"), QStringLiteral(" 10000"));
    bench.click("MonitorStop");
}

void TestSimMonitor::scanFindsDrivesAtTwoSpeeds() {
    BenchWithSimulator bench;
    QVERIFY(bench.start({QStringLiteral("--addresses"), QStringLiteral("2,5,9"),
                         QStringLiteral("--drive-baud"), QStringLiteral("2:9600,5:19200,9:9600")}));
    MonitorPage& page = monitorOf(bench);
    QSignalSpy found(&page.scan(), &BusScan::found);
    QSignalSpy finished(&page.scan(), &BusScan::finished);
    // This scans addresses 1 to 10 at each of two speeds, 20 in all. The found order, 2 and 9
    // before 5, shows every address is tried at 9600 before any at 19200.
    QVERIFY(page.scan().start({9600, 19200}, 1, 10));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(finished[0][0].toBool(), false);
    QList<QPair<int, int>> drives;
    for (const QList<QVariant>& entry : found) {
        drives << qMakePair(entry[0].toInt(), entry[1].toInt());
    }
    QCOMPARE(drives, (QList<QPair<int, int>>{{2, 9600}, {9, 9600}, {5, 19200}}));
    QCOMPARE(page.scan().done(), 20);
    // The scan leaves the port at 9600, not at 19200, the last speed it tried.
    QCOMPARE(bench.window.port().baudRate(), 9600);
}

void TestSimMonitor::scanOfTheWholeBusFindsTheLastAddress() {
    BenchWithSimulator bench;
    QVERIFY(bench.start({QStringLiteral("--addresses"), QStringLiteral("1,247")}));
    MonitorPage& page = monitorOf(bench);
    QSignalSpy found(&page.scan(), &BusScan::found);
    QSignalSpy finished(&page.scan(), &BusScan::finished);
    // With drives only at 1 and 247, finding both and a done() of 247 shows that both ends of the
    // range are asked.
    QVERIFY(page.scan().start({9600}, BusScan::kFirstAddress, BusScan::kLastAddress));
    // Each silent address costs the line time of request and reply and the drives' reply
    // delay, well under what a query of the monitor waits.
    QCOMPARE(page.scan().waitMs(), BusScan::replyWaitMs(9600, ProtocolMode::Rtu));
    // A scan wait under half a query's reply timeout keeps the 247-address scan within the 60 s
    // allowed below.
    QVERIFY(page.scan().waitMs() * 2 < QueryExchange::replyTimeoutMs(9600, ProtocolMode::Rtu));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QList<int> addresses;
    for (const QList<QVariant>& entry : found) {
        addresses << entry[0].toInt();
    }
    // The addresses as text, used only for the failure message.
    QStringList seen;
    for (const int address : addresses) {
        seen << QString::number(address);
    }
    QVERIFY2(addresses == (QList<int>{1, 247}), qPrintable(seen.join(u',')));
    QCOMPARE(page.scan().done(), 247);
}

QTEST_MAIN(TestSimMonitor)
#include "tst_sim_monitor.moc"
