// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropNote.h"
#include "OpenWindow.h"
#include "ReferenceChecksums.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

#include <sys/ioctl.h>

using namespace torvane;

namespace {

const QByteArray kStatusQuery = withReferenceCrc(QByteArray::fromHex("013B00"));
const QByteArray kHandshake = withReferenceCrc(QByteArray::fromHex("012000"));
const QByteArray kStop = withReferenceCrc(QByteArray::fromHex("013C00"));

// Bytes the far side has not read yet.
qint64 unreadOnFarSide(const PtyPair& pty) {
    int count = 0;
    ::ioctl(pty.masterFd(), FIONREAD, &count);
    return count;
}

// The window with a list that repeats a status query with a 1 ms delay, as fast as it may.
struct FastList {
    PtyPair pty;
    FrmMain window;
    QElapsedTimer running;

    bool start(const QString& baud) {
        if (!openOnPty(window, pty, baud)) {
            return false;
        }
        auto* list = window.control<QListWidget>("List1");
        list->addItem(QString::fromLatin1(kStatusQuery.toHex(' ')));
        list->addItem(QStringLiteral("Delay:1"));
        window.control<QLineEdit>("Text22")->setText(QStringLiteral("1"));
        running.start();
        window.control<QCheckBox>("Check1")->setChecked(true);
        return true;
    }
    // What a line at `baud` can have carried since the start, plus the 100 ms the port may
    // hold ahead of it and the one frame that may wait for room.
    qint64 lineBound(int baud) const {
        const qint64 bytesPerSecond = baud / 10;
        return bytesPerSecond * running.elapsed() / 1000 + bytesPerSecond / 10 +
               2 * kStatusQuery.size();
    }
};

} // namespace

class TestLineQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listCannotOutrunTheLine_data();
    void listCannotOutrunTheLine();
    void pressesWaitInOrderAndCountWhenWritten();
    void stopJumpsTheQueue();
};

void TestLineQueue::listCannotOutrunTheLine_data() {
    QTest::addColumn<int>("baud");
    QTest::newRow("1200 baud") << 1200;
    QTest::newRow("300 baud") << 300;
}

void TestLineQueue::listCannotOutrunTheLine() {
    QFETCH(int, baud);
    FastList run;
    QVERIFY(run.start(QString::number(baud)));
    // The far side does not read: nothing drains the pty but the line pace the port keeps.
    QTest::qWait(600);
    const qint64 counted = run.window.sendLog().byteCount();
    const qint64 onFarSide = unreadOnFarSide(run.pty);
    const qint64 bound = run.lineBound(baud);
    QVERIFY2(counted > 0 && counted <= bound,
             qPrintable(QStringLiteral("counted %1, bound %2").arg(counted).arg(bound)));
    QVERIFY2(onFarSide <= bound,
             qPrintable(QStringLiteral("pty holds %1, bound %2").arg(onFarSide).arg(bound)));
    QVERIFY(run.window.port().serialPort().bytesToWrite() <= baud / 100 + kStatusQuery.size());
    run.window.control<QCheckBox>("Check1")->setChecked(false);
}

void TestLineQueue::pressesWaitInOrderAndCountWhenWritten() {
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty, QStringLiteral("300")));
    QByteArray expected;
    for (int address = 1; address <= 6; ++address) {
        window.control<QLineEdit>("Text23")->setText(QString::number(address, 16));
        QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
        QByteArray request = QByteArray::fromHex("012000");
        request[0] = char(address);
        expected += withReferenceCrc(request);
    }
    // 300 baud carries a frame in 167 ms: only the first may have gone out yet.
    QVERIFY(window.sendLog().byteCount() <= 5);
    QCOMPARE(pty.read(expected.size(), 5000), expected);
    QTRY_COMPARE(window.sendLog().byteCount(), expected.size());
    QCOMPARE(window.sendLog().text().count(QStringLiteral("请求握手命令:")), 6);
}

void TestLineQueue::stopJumpsTheQueue() {
    FastList run;
    QVERIFY(run.start(QStringLiteral("300")));
    QTest::qWait(400);
    // Pressed while the queue is full: it waits, and the stop drops it.
    QTest::mouseClick(run.window.control<QPushButton>("Command12"), Qt::LeftButton);
    const qint64 bound = run.lineBound(300);
    QTest::mouseClick(run.window.control<QPushButton>("Command23"), Qt::LeftButton);
    run.window.control<QCheckBox>("Check1")->setChecked(false);

    const QByteArray received = run.pty.drain(400);
    const qsizetype stopAt = received.indexOf(kStop);
    QVERIFY2(stopAt >= 0, received.toHex(' ').constData());
    QCOMPARE(received.size(), stopAt + kStop.size());
    // Ahead of the stop only the list's queries the line could have carried by then.
    QVERIFY2(stopAt <= bound, qPrintable(QStringLiteral("stop after %1 bytes").arg(stopAt)));
    QCOMPARE(received.left(stopAt), kStatusQuery.repeated(stopAt / kStatusQuery.size()));

    QVERIFY2(dropNote().match(run.window.sendLog().text()).hasMatch(),
             qPrintable(run.window.sendLog().text().left(400)));
    QTRY_VERIFY(run.window.sendLog().text().startsWith(QStringLiteral("SndAsc:")) ||
                run.window.sendLog().text().contains(QStringLiteral("急停命令:")));
    const qsizetype logged = run.window.sendLog().text().count(QStringLiteral("查询运动状态:"));
    const qsizetype arrived = stopAt / kStatusQuery.size();
    const QString breach =
        dropNoteBreach(run.window.sendLog().text(), QStringLiteral("查询运动状态:"), arrived);
    QVERIFY2(breach.isEmpty(), qPrintable(breach));
    QTRY_COMPARE(run.window.sendLog().byteCount(),
                 received.size() + (logged - arrived) * kStatusQuery.size());
}

QTEST_MAIN(TestLineQueue)
#include "tst_linequeue.moc"
