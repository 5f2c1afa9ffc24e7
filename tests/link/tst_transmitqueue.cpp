// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TransmitQueue.h"

#include <QSignalSpy>
#include <QTest>

#include <utility>

using namespace torvane;

namespace {

// A port that keeps what it was handed, and a clock the test steps by hand.
struct Fixture {
    QByteArray handed;
    qint64 held = 0;
    qint64 takenUnreported = 0; // the driver has these, the port has not said so yet
    int discards = 0;
    int flushes = 0;
    qint64 nowNs = 1'000'000'000;
    TransmitQueue queue{{[this](const QByteArray& bytes) {
                             handed += bytes;
                             return true;
                         },
                         [this] { return held; },
                         [this] {
                             ++discards;
                             if (takenUnreported > 0) {
                                 queue.bytesWritten(std::exchange(takenUnreported, 0));
                             }
                         },
                         [this] { ++flushes; },
                         [this](const QByteArray& bytes) {
                             // A write straight to the driver, reported from inside the call.
                             handed += bytes;
                             queue.bytesWritten(bytes.size());
                             return true;
                         }}};

    explicit Fixture(qint32 baud) {
        queue.setClock([this] { return nowNs; });
        queue.reset(baud);
    }
    void advanceMs(qint64 ms) {
        nowNs += ms * 1'000'000;
        queue.pump();
    }
};

Transmission frame(char tag, int size = 5) {
    const QByteArray bytes(size, tag);
    return {readFrame(bytes, ProtocolMode::Rtu), bytes, false};
}

} // namespace

class TestTransmitQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portGetsAtMostTheWindow_data();
    void portGetsAtMostTheWindow();
    void driverQueueCountsAgainstTheWindow();
    void writtenOnlyWhenTheDriverHasIt();
    void writtenInsideTheHandOverKeepsOrder();
    void stopJumpsAndDropsTheRest();
    void dropCountsWrittenFramesTheDriverMayHold_data();
    void dropCountsWrittenFramesTheDriverMayHold();
    void stopOnQuietLineGoesAtOnce();
};

void TestTransmitQueue::portGetsAtMostTheWindow_data() {
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<int>("frameSize");
    QTest::addColumn<int>("firstBurst");
    // 100 ms of line at 10 bits a byte, whole frames only; at least one frame.
    QTest::newRow("300 baud: one frame even over 3 bytes") << 300 << 5 << 5;
    QTest::newRow("9600 baud: 96 bytes hold 19 frames") << 9600 << 5 << 95;
    QTest::newRow("115200 baud: 1152 bytes") << 115200 << 8 << 1152;
    QTest::newRow("frame larger than the window") << 1200 << 40 << 40;
}

void TestTransmitQueue::portGetsAtMostTheWindow() {
    QFETCH(qint32, baud);
    QFETCH(int, frameSize);
    QFETCH(int, firstBurst);
    Fixture f(baud);
    for (int i = 0; i < 5000; ++i) {
        f.queue.enqueue(frame(char('a' + i % 26), frameSize));
    }
    QCOMPARE(f.handed.size(), firstBurst);
    QVERIFY(!f.queue.hasRoom());
    // Frames follow as the line carries the earlier ones, never faster and in order.
    const qint64 bytesPerSecond = baud / 10;
    for (int ms = 0; ms < 1000; ms += 10) {
        f.advanceMs(10);
    }
    QVERIFY(f.handed.size() <= firstBurst + bytesPerSecond);
    QVERIFY(f.handed.size() >= bytesPerSecond - frameSize);
    for (qsizetype at = 0; at < f.handed.size(); at += frameSize) {
        QCOMPARE(f.handed.at(at), char('a' + (at / frameSize) % 26));
    }
}

void TestTransmitQueue::driverQueueCountsAgainstTheWindow() {
    Fixture f(9600);
    // A driver still holding a second of line time takes nothing more, however long it
    // takes the line model to say the line is free.
    f.held = 960;
    f.queue.enqueue(frame('a'));
    f.advanceMs(5000);
    QCOMPARE(f.handed, QByteArray());
    QSignalSpy room(&f.queue, &TransmitQueue::roomAvailable);
    f.held = 0;
    f.queue.pump();
    QCOMPARE(f.handed, QByteArray(5, 'a'));
    QCOMPARE(room.size(), 1);
    QVERIFY(f.queue.hasRoom());
}

void TestTransmitQueue::writtenOnlyWhenTheDriverHasIt() {
    Fixture f(9600);
    QSignalSpy written(&f.queue, &TransmitQueue::written);
    f.queue.enqueue(frame('a'));
    f.queue.enqueue(frame('b'));
    QCOMPARE(written.size(), 0);
    f.queue.bytesWritten(7);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).value<Transmission>().frame.bytes, QByteArray(5, 'a'));
    f.queue.bytesWritten(3);
    QCOMPARE(written.size(), 2);
}

void TestTransmitQueue::writtenInsideTheHandOverKeepsOrder() {
    Fixture f(9600);
    f.held = 960;
    Transmission click = frame('a');
    click.atOnce = true;
    f.queue.enqueue(click);
    f.queue.enqueue(frame('b'));
    f.queue.enqueue(frame('c'));
    QSignalSpy written(&f.queue, &TransmitQueue::written);
    QSignalSpy room(&f.queue, &TransmitQueue::roomAvailable);
    f.held = 0;
    f.queue.pump();
    QCOMPARE(f.handed, QByteArray("aaaaabbbbbccccc"));
    QCOMPARE(written.size(), 1);
    // One announcement: a producer told twice would hand over two frames for one.
    QCOMPARE(room.size(), 1);
    f.queue.bytesWritten(10);
    QCOMPARE(written.size(), 3);
    QCOMPARE(written.at(2).at(0).value<Transmission>().frame.bytes, QByteArray(5, 'c'));
}

void TestTransmitQueue::stopJumpsAndDropsTheRest() {
    Fixture f(300);
    f.queue.enqueue(frame('a'));
    f.queue.enqueue(frame('b'));
    f.queue.enqueue(frame('c'));
    f.queue.bytesWritten(2); // 'a' is in the port, partly written
    QCOMPARE(f.handed, QByteArray(5, 'a'));
    QSignalSpy written(&f.queue, &TransmitQueue::written);
    f.handed.clear();
    // 'a' never reached the driver whole, 'b' and 'c' waited: three dropped.
    QCOMPARE(f.queue.jump(frame('S')).frames, 3);
    QCOMPARE(f.discards, 1);
    // 'a' was cut on a busy line: the stop waits until what the UART still holds (all five
    // bytes here) and an inter-frame gap of four characters have passed, 300 ms at 300 baud.
    f.queue.enqueue(frame('d'));
    f.advanceMs(290);
    QCOMPARE(f.handed, QByteArray());
    f.advanceMs(10);
    QCOMPARE(f.handed, QByteArray(5, 'S'));
    QCOMPARE(f.flushes, 1);
    // A drop right after (the list's run unticked) takes what waits, never the stop.
    QCOMPARE(f.queue.discard().frames, 1);
    QCOMPARE(f.discards, 1);
    f.queue.bytesWritten(5);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).value<Transmission>().frame.bytes, QByteArray(5, 'S'));
    f.advanceMs(1000);
    QCOMPARE(f.handed, QByteArray(5, 'S'));
    QCOMPARE(f.queue.discard().frames, 0);
    QCOMPARE(f.discards, 2);
}

void TestTransmitQueue::dropCountsWrittenFramesTheDriverMayHold_data() {
    QTest::addColumn<qint64>("afterMs");
    QTest::addColumn<qint64>("held");
    QTest::addColumn<qint64>("unreported");
    QTest::addColumn<int>("handedToDriver");
    // 'a', 'b' and 'c' (5 bytes each) are written whole to the driver, 'd' is not: 20 bytes
    // handed over at once, 21 ms of line at 9600 baud.
    QTest::newRow("all still on the line") << qint64(0) << qint64(0) << qint64(0) << 3;
    QTest::newRow("the line has carried 'a' and 'b'") << qint64(11) << qint64(0) << qint64(0) << 1;
    QTest::newRow("driver holds more than the line model")
        << qint64(1000) << qint64(12) << qint64(0) << 2;
    QTest::newRow("driver holds only 'd'") << qint64(1000) << qint64(5) << qint64(0) << 0;
    QTest::newRow("line carried everything") << qint64(1000) << qint64(0) << qint64(0) << 0;
    // The port reports 'd' written only as the drop asks it: 'd' is logged and counted.
    QTest::newRow("driver took 'd', unreported") << qint64(0) << qint64(0) << qint64(5) << 4;
}

void TestTransmitQueue::dropCountsWrittenFramesTheDriverMayHold() {
    QFETCH(qint64, afterMs);
    QFETCH(qint64, held);
    QFETCH(qint64, unreported);
    QFETCH(int, handedToDriver);
    Fixture f(9600);
    for (const char tag : {'a', 'b', 'c', 'd'}) {
        f.queue.enqueue(frame(tag));
    }
    QSignalSpy written(&f.queue, &TransmitQueue::written);
    f.queue.bytesWritten(15);
    QCOMPARE(written.size(), 3);
    f.advanceMs(afterMs);
    f.held = held;
    f.takenUnreported = unreported;
    const TransmitQueue::Dropped dropped = f.queue.jump(frame('S'));
    QCOMPARE(dropped.handedToDriver, handedToDriver);
    // Every frame is written or dropped, none both, none neither.
    QCOMPARE(written.size() + dropped.frames - dropped.handedToDriver, 4);
    QCOMPARE(dropped.frames, unreported > 0 ? handedToDriver : 1 + handedToDriver);
}

void TestTransmitQueue::stopOnQuietLineGoesAtOnce() {
    Fixture f(9600);
    f.queue.enqueue(frame('a'));
    f.queue.bytesWritten(5);
    f.advanceMs(100); // the line has carried 'a'
    f.handed.clear();
    QCOMPARE(f.queue.jump(frame('S')).frames, 0);
    QCOMPARE(f.handed, QByteArray(5, 'S'));
}

QTEST_GUILESS_MAIN(TestTransmitQueue)
#include "tst_transmitqueue.moc"
