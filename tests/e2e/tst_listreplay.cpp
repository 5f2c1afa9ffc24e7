// SPDX-License-Identifier: GPL-3.0-or-later
#include "FarSideFrames.h"
#include "OpenWindow.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"
#include "ui/panels/CommandButtons.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <unistd.h>

using namespace torvane;

namespace {

// RTU queries to address 1 (CRC-16/MODBUS computed independently of this code base).
const QByteArray kSpeedQuery = QByteArray::fromHex("013600 37A0");
const QByteArray kStatusQuery = QByteArray::fromHex("013B00 3330");
const QByteArray kPositionQuery = QByteArray::fromHex("013700 3630");

// Collects what the far side of the line receives, cut into 5-byte frames, with the time
// each frame was complete.
class FarSide {
public:
    explicit FarSide(int fd)
        : m_reader(fd, 5, [this](const QByteArray& frame) {
              frames << frame;
              arrivalsMs << m_clock.elapsed();
          }) {
        m_clock.start();
    }
    QList<QByteArray> frames;
    QList<qint64> arrivalsMs;

private:
    QElapsedTimer m_clock;
    FarSideFrames m_reader;
};

// A ">" companion where the panel already has it; otherwise the same protocol by hand:
// set the flag, perform the action.
void record(FrmMain& window, CommandButtons& commands, const char* companion, const char* action) {
    if (auto* button = window.control<QAbstractButton>(QLatin1String(companion))) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    window.state().RecordToList = true;
    commands.perform(*findButton(QLatin1String(action)));
}

} // namespace

class TestListReplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordedListReplaysWithItsGaps();
    void recordOnlySendsNothing();
    void lastRoundReachesTheLine();
};

void TestListReplay::recordedListReplaysWithItsGaps() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    FrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openOnPty(window, pty));
    FarSide far(pty.masterFd());

    CommandButtons commands(window, window.state(), window.session(), [](const QString&) {});
    record(window, commands, "Command51", "Command28");
    record(window, commands, "Command43", "Command29");
    window.control<QLineEdit>("Text20")->setText(QStringLiteral("400"));
    QTest::mouseClick(window.control<QAbstractButton>("Command34"), Qt::LeftButton);
    record(window, commands, "Command52", "Command30");

    auto* list = window.control<QListWidget>("List1");
    QStringList entries;
    for (int row = 0; row < list->count(); ++row) {
        entries << list->item(row)->text();
    }
    QCOMPARE(entries,
             (QStringList{"01 36 00 37 A0 ", "01 3B 00 33 30 ", "Delay:400", "01 37 00 36 30 "}));
    // Recording sends as well.
    QTRY_COMPARE(far.frames.size(), 3);
    QCOMPARE(far.frames, (QList<QByteArray>{kSpeedQuery, kStatusQuery, kPositionQuery}));
    far.frames.clear();
    far.arrivalsMs.clear();

    window.control<QLineEdit>("Text22")->setText(QStringLiteral("100"));
    QTest::mouseClick(window.control<QAbstractButton>("Check1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(far.frames.size() >= 7, 10000);
    QTest::mouseClick(window.control<QAbstractButton>("Check1"), Qt::LeftButton);

    const QList<QByteArray> cycle{kSpeedQuery, kStatusQuery, kPositionQuery};
    const QList<int> gapAfter{100, 400, 100}; // Text22, then the delay entry, then Text22
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(far.frames[i], cycle[i % 3]);
    }
    for (int i = 0; i < 6; ++i) {
        const qint64 gap = far.arrivalsMs[i + 1] - far.arrivalsMs[i];
        const int expected = gapAfter[i % 3];
        // Arrivals are seen by this process's own event loop, which a loaded machine can hold
        // back for one frame and not the next; the bands stay far apart all the same.
        QVERIFY2(
            gap >= expected - 50 && gap < expected + 200,
            qPrintable(
                QStringLiteral("gap %1: %2 ms, expected %3 ms").arg(i).arg(gap).arg(expected)));
    }
}

void TestListReplay::recordOnlySendsNothing() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    FrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openOnPty(window, pty));
    FarSide far(pty.masterFd());
    CommandButtons commands(window, window.state(), window.session(), [](const QString&) {});

    auto* recordOnly = window.control<QAbstractButton>("CheckRecordOnly");
    QVERIFY(!recordOnly->isChecked());
    // On its box: the check box is as wide as the panel, its caption is not.
    const QPoint box(8, recordOnly->height() / 2);
    QTest::mouseClick(recordOnly, Qt::LeftButton, {}, box);
    QVERIFY(recordOnly->isChecked());
    record(window, commands, "Command51", "Command28");
    QCOMPARE(window.control<QListWidget>("List1")->count(), 1);
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("只录入不发送：命令已加入列表，未发送"));
    window.statusBar()->clearMessage();
    record(window, commands, "Command43", "Command29");
    // A raw frame's companion obeys the box as well.
    window.control<QLineEdit>("Text1")->setText(QStringLiteral("01 37 00 36 30"));
    QTest::mouseClick(window.control<QAbstractButton>("Command79"), Qt::LeftButton);
    // Said once, not per entry.
    QCOMPARE(window.statusBar()->currentMessage(), QString());

    auto* list = window.control<QListWidget>("List1");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), QStringLiteral("01 37 00 36 30 "));
    QCOMPARE(window.sendLog().text(), QString());

    // Once off, recording sends again; the line is ordered, so anything recorded before would
    // have reached the far side first.
    QTest::mouseClick(recordOnly, Qt::LeftButton, {}, box);
    record(window, commands, "Command52", "Command30");
    QTRY_COMPARE(far.frames.size(), 1);
    QCOMPARE(far.frames.first(), kPositionQuery);
    QCOMPARE(list->count(), 4);
}

// The run that ends by its count stops sending, yet the last frame it queued still goes out.
void TestListReplay::lastRoundReachesTheLine() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    FrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openOnPty(window, pty));
    FarSide far(pty.masterFd());

    window.control<QListWidget>("List1")->addItems({"01 36 00 37 A0", "01 37 00 36 30"});
    window.control<QLineEdit>("Text22")->setText(QStringLiteral("5"));
    window.control<QSpinBox>("LoopCountBox")->setValue(3);
    QTest::mouseClick(window.control<QAbstractButton>("RunListButton"), Qt::LeftButton);
    QTRY_VERIFY(!window.control<QAbstractButton>("Check1")->isChecked());
    QTRY_COMPARE(far.frames.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(far.frames[i], i % 2 == 0 ? kSpeedQuery : kPositionQuery);
    }
    QVERIFY(
        window.statusBar()->currentMessage().startsWith(QStringLiteral("命令列表已运行完 3 轮")));
}

QTEST_MAIN(TestListReplay)
#include "tst_listreplay.moc"
