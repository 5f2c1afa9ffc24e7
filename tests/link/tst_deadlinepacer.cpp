// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/DeadlinePacer.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <thread>

using namespace torvane;

namespace {

constexpr qint64 kMs = 1'000'000;

} // namespace

class TestDeadlinePacer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deadlinesFollowThePreviousOne();
    void lateRunTakesTheNextDeadlineFromNow();
    void stopForgetsAnExpiryNotYetHandled();
};

void TestDeadlinePacer::deadlinesFollowThePreviousOne() {
    DeadlinePacer pacer;
    QSignalSpy due(&pacer, &DeadlinePacer::due);
    QList<qint64> deadlines;
    QList<qint64> arrivals;
    connect(&pacer, &DeadlinePacer::due, this, [&] {
        arrivals << DeadlinePacer::nowNs();
        deadlines << pacer.deadlineNs();
        // Time spent here must not push the next deadline back.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (deadlines.size() < 3) {
            pacer.next(100 * kMs);
        }
    });
    const qint64 started = DeadlinePacer::nowNs();
    pacer.start(100 * kMs);
    QVERIFY(pacer.isActive());
    QTRY_COMPARE(due.size(), 3);
    QVERIFY(!pacer.isActive());
    QVERIFY(deadlines.first() >= started + 100 * kMs);
    for (qsizetype i = 0; i < deadlines.size(); ++i) {
        QVERIFY(arrivals.at(i) >= deadlines.at(i));
        if (i > 0) {
            QCOMPARE(deadlines.at(i) - deadlines.at(i - 1), 100 * kMs);
        }
    }
}

void TestDeadlinePacer::lateRunTakesTheNextDeadlineFromNow() {
    DeadlinePacer pacer;
    QSignalSpy due(&pacer, &DeadlinePacer::due);
    pacer.start(1 * kMs);
    QTRY_COMPARE(due.size(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Two whole intervals behind: the next tick comes one interval from now, not at once.
    const qint64 before = DeadlinePacer::nowNs();
    pacer.next(5 * kMs);
    QVERIFY(pacer.deadlineNs() >= before + 5 * kMs);
    QTRY_COMPARE(due.size(), 2);
}

void TestDeadlinePacer::stopForgetsAnExpiryNotYetHandled() {
    DeadlinePacer pacer;
    QSignalSpy due(&pacer, &DeadlinePacer::due);
    pacer.start(1 * kMs);
    // The deadline passes while the loop is busy; the stop comes before the loop sees it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pacer.stop();
    QTest::qWait(30);
    QCOMPARE(due.size(), 0);
    // Nor may the old expiry cut short a new, long wait.
    pacer.start(1 * kMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pacer.start(200 * kMs);
    QTest::qWait(30);
    QCOMPARE(due.size(), 0);
    QVERIFY(pacer.isActive());
}

QTEST_GUILESS_MAIN(TestDeadlinePacer)
#include "tst_deadlinepacer.moc"
