// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScreenPacer.h"
#include "ui/widgets/Lamp.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace torvane;

class TestScreenPacer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastValueWinsAndUnchangedIsLeftAlone();
    void goneControlsAreSkipped();
    void anOverrunViewCatchesUpLessOften();
};

// Values wait for the tick; each control then gets the last one, once, and a value it
// already shows does not touch it again.
void TestScreenPacer::lastValueWinsAndUnchangedIsLeftAlone() {
    ScreenPacer pacer;
    QLineEdit edit(QStringLiteral("0"));
    QLabel label(QStringLiteral("停止"));
    Lamp lamp(QStringLiteral("Shape1"), Qt::black);
    QSignalSpy edits(&edit, &QLineEdit::textChanged);
    int refreshes = 0;
    for (int i = 1; i <= 50; ++i) {
        pacer.setText(&edit, QString::number(i));
        pacer.setText(&label, i % 2 ? QStringLiteral("运动中") : QStringLiteral("停止"));
        pacer.setLamp(&lamp, i % 2 == 0);
        pacer.refreshLater(&edit, [&refreshes] {
            ++refreshes;
            return false;
        });
    }
    QCOMPARE(edit.text(), QStringLiteral("0"));
    QCOMPARE(lamp.fillColor(), QColor(Qt::black));
    pacer.apply();
    QCOMPARE(edit.text(), QStringLiteral("50"));
    QCOMPARE(edits.size(), 1);
    QCOMPARE(label.text(), QStringLiteral("停止"));
    QCOMPARE(lamp.fillColor(), Lamp::onColor());
    QCOMPARE(refreshes, 1);

    pacer.setText(&edit, QStringLiteral("50"));
    pacer.apply();
    QCOMPARE(edits.size(), 1);
    // Nothing was left pending by the ticks before.
    pacer.apply();
    QCOMPARE(refreshes, 1);

    // Without apply() the ticks show the value and refresh the view on their own.
    pacer.setText(&edit, QStringLiteral("51"));
    pacer.refreshLater(&edit, [&refreshes] {
        ++refreshes;
        return false;
    });
    QTRY_COMPARE(edit.text(), QStringLiteral("51"));
    QTRY_COMPARE(refreshes, 2);
}

// A control closed between a reply and the tick is passed over.
void TestScreenPacer::goneControlsAreSkipped() {
    ScreenPacer pacer;
    auto edit = std::make_unique<QLineEdit>();
    auto lamp = std::make_unique<Lamp>(QStringLiteral("Shape1"), Qt::black);
    auto view = std::make_unique<QObject>();
    bool refreshed = false;
    pacer.setText(edit.get(), QStringLiteral("1"));
    pacer.setLamp(lamp.get(), true);
    pacer.refreshLater(view.get(), [&refreshed] {
        refreshed = true;
        return false;
    });
    edit.reset();
    lamp.reset();
    view.reset();
    pacer.apply();
    QVERIFY(!refreshed);
}

// A view whose catch-up brought in nothing but new text waits the longer interval for its next
// one.
void TestScreenPacer::anOverrunViewCatchesUpLessOften() {
    ScreenPacer pacer;
    QObject view;
    int refreshes = 0;
    const auto refresh = [&] {
        ++refreshes;
        return true;
    };
    QElapsedTimer since;
    pacer.refreshLater(&view, refresh);
    pacer.apply();
    since.start();
    pacer.refreshLater(&view, refresh);
    QTRY_COMPARE_WITH_TIMEOUT(refreshes, 2, 10000);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY(since.elapsed() >= ScreenPacer::kOverrunViewIntervalMs * 9 / 10);
}

QTEST_MAIN(TestScreenPacer)
#include "tst_screenpacer.moc"
