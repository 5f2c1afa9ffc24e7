// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropNote.h"
#include "PtyPair.h"
#include "ReferenceChecksums.h"
#include "Ser2net.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace torvane;

// The window with COM1 named by a URL: Debian's ser2net on loopback, in front of a
// pseudo-terminal whose master side the test holds, so every byte is checked where a driver
// would see it. Each case runs over the COM-PORT-OPTION and over raw TCP.
namespace {

const QByteArray kStatusQuery = withReferenceCrc(QByteArray::fromHex("013B00"));
const QByteArray kStatusReply = withReferenceCrc(QByteArray::fromHex("013B0100"));
const QByteArray kStop = withReferenceCrc(QByteArray::fromHex("013C00"));

// Entry `index` of a list of distinct frames; each holds a 0xFF, the Telnet escape.
QByteArray entryFrame(int index) {
    QByteArray frame = QByteArray::fromHex("5A0000FF0A");
    frame[1] = char(index >> 8);
    frame[2] = char(index & 0xFF);
    return frame;
}

QByteArray entryFrames(int from, int to) {
    QByteArray frames;
    for (int i = from; i < to; ++i) {
        frames += entryFrame(i);
    }
    return frames;
}

struct NetworkBench {
    explicit NetworkBench(const QString& protocol)
        : server(protocol, pty.slavePath(), QStringLiteral("9600n81")) {
        // Label44 starts again with its log (the 10000-character rule): add up what it gained.
        QObject::connect(&window.sendLog(), &LogModel::byteCountChanged, [this](qint64 count) {
            sentCounted += count >= lastCount ? count - lastCount : count;
            lastCount = count;
        });
    }

    // Starts the server and opens COM1 on it; the connection stands before this returns true.
    bool open(const QString& scheme, const QString& baud) {
        if (!pty.isValid() || !server.start()) {
            return false;
        }
        qputenv("TORVANE_COM1", server.url(scheme).toLocal8Bit());
        window.control<QComboBox>("Combo1")->setEditText(QStringLiteral("COM1"));
        window.control<QComboBox>("Combo2")->setEditText(baud);
        QTest::mouseClick(window.control<QPushButton>("Command32"), Qt::LeftButton);
        return QTest::qWaitFor([this] { return window.port().isOpen(); }, 10000);
    }

    void runList(const QStringList& entries, const QString& gapMs) {
        window.control<QListWidget>("List1")->addItems(entries);
        window.control<QLineEdit>("Text22")->setText(gapMs);
        window.control<QCheckBox>("Check1")->setChecked(true);
    }

    PtyPair pty;
    Ser2net server;
    FrmMain window;
    qint64 sentCounted = 0; // bytes the send log counted as sent
    qint64 lastCount = 0;
};

QStringList entryTexts(int count) {
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        entries << QString::fromLatin1(entryFrame(i).toHex(' ').toUpper());
    }
    return entries;
}

} // namespace

class TestNetworkList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void droppedConnectionHoldsTheList_data() { servers(); }
    void droppedConnectionHoldsTheList();
    void stopCutsAFloodBothWays_data() { servers(); }
    void stopCutsAFloodBothWays();

private:
    static void servers() {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("COM-PORT-OPTION")
            << QStringLiteral("telnet(rfc2217)") << QStringLiteral("rfc2217");
        QTest::newRow("raw TCP") << QString() << QStringLiteral("tcp");
    }
};

void TestNetworkList::initTestCase() {
    if (Ser2net::program().isEmpty()) {
        QSKIP("ser2net is not installed (scripts/install-deps.sh installs it)");
    }
}

void TestNetworkList::cleanup() {
    qunsetenv("TORVANE_COM1");
}

// The server goes away between two entries and comes back on the same port: the list holds
// while the connection is down and goes on with the next entry, none lost, none twice.
void TestNetworkList::droppedConnectionHoldsTheList() {
    QFETCH(QString, protocol);
    QFETCH(QString, scheme);
    NetworkBench bench(protocol);
    QVERIFY(bench.open(scheme, QStringLiteral("19200")));
    QVERIFY(bench.window.control<QCheckBox>("CheckReconnect")->isChecked());
    constexpr int kCount = 6;
    // A gap long enough that the stop below falls between two entries on a busy machine.
    bench.runList(entryTexts(kCount), QStringLiteral("200"));
    QCOMPARE(bench.pty.read(2 * 5, 5000).toHex(' '), entryFrames(0, 2).toHex(' '));

    bench.server.stop();
    QTRY_VERIFY(!bench.window.port().isOpen());
    const qint64 sentBytes = bench.sentCounted;
    QTest::qWait(600);
    QCOMPARE(bench.sentCounted, sentBytes);

    QVERIFY(bench.server.start());
    QTRY_VERIFY_WITH_TIMEOUT(bench.window.port().isOpen(), 15000);
    const QByteArray rest = bench.pty.read((kCount - 2) * 5, 10000);
    bench.window.control<QCheckBox>("Check1")->setChecked(false);
    QCOMPARE(rest.toHex(' '), entryFrames(2, kCount).toHex(' '));
    QVERIFY2(bench.window.sendLog().text().contains(QStringLiteral("串口已重新连接")),
             qPrintable(bench.window.sendLog().text().left(400)));
}

// A list repeats a status query as fast as it may while the far side floods replies back;
// "立即停止" reaches the far side whole, and nothing of the list follows it.
void TestNetworkList::stopCutsAFloodBothWays() {
    QFETCH(QString, protocol);
    QFETCH(QString, scheme);
    NetworkBench bench(protocol);
    QVERIFY(bench.open(scheme, QStringLiteral("9600")));
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, [&] { bench.pty.write(kStatusReply.repeated(8)); });
    flood.start(1);
    bench.runList({QString::fromLatin1(kStatusQuery.toHex(' ')), QStringLiteral("Delay:1")},
                  QStringLiteral("1"));
    QTest::qWait(400);
    QVERIFY(bench.window.receiveLog().byteCount() > 0);
    QTest::mouseClick(bench.window.control<QPushButton>("Command23"), Qt::LeftButton);
    bench.window.control<QCheckBox>("Check1")->setChecked(false);
    const QByteArray received = bench.pty.drain(400);
    flood.stop();

    const qsizetype stopAt = received.indexOf(kStop);
    QVERIFY2(stopAt > 0, received.right(64).toHex(' ').constData());
    QCOMPARE(received.size(), stopAt + kStop.size());
    // Ahead of the stop only the list's queries; a purge on the server may cut the last one.
    const QByteArray ahead = received.left(stopAt);
    QCOMPARE(ahead.toHex(' '),
             kStatusQuery.repeated(stopAt / kStatusQuery.size() + 1).left(stopAt).toHex(' '));

    // The send log shows as sent every query that arrived whole, and of those that did not,
    // no more than the drop note says may have been taken from the port. The connection
    // drains fast: the stop may find nothing left to drop, and then no note is written.
    const QString breach =
        dropNoteBreach(bench.window.sendLog().text(), QStringLiteral("查询运动状态:"),
                       stopAt / kStatusQuery.size());
    QVERIFY2(breach.isEmpty(), qPrintable(breach));
}

QTEST_MAIN(TestNetworkList)
#include "tst_networklist.moc"
