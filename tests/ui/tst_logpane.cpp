// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaintCounter.h"
#include "link/LogModel.h"
#include "ui/LogPane.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

using namespace torvane;

class TestLogPane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsItsModel();
    void scrollBarFollowsTheText();
};

namespace {

QString entry(int i) {
    return QStringLiteral("RecHex:01 26 04 %1\n查询位置:\n\r").arg(i);
}

// What the pane shows for the model's text: every line break is a block of its own.
QString shown(QString text) {
    return text.replace(u'\r', u'\n');
}

} // namespace

// Refreshes now and then, between entries that pile up and entries that empty the model,
// always leave the pane showing exactly the model's text.
void TestLogPane::followsItsModel() {
    LogModel model;
    QLabel counter;
    LogPane pane(QStringLiteral("RichTextBox1"), model, counter, "接收内容：字节数");
    for (int i = 0; i < 1500; ++i) {
        model.beginEntry();
        model.prepend(entry(i));
        model.addBytes(9);
        if (i % 7 == 0 || i % 11 == 0) {
            pane.refresh();
            QCOMPARE(pane.toPlainText(), shown(model.text()));
            QCOMPARE(counter.text(), QString::number(model.byteCount()));
        }
    }
    model.clear();
    pane.refresh();
    QCOMPARE(pane.toPlainText(), QString());
    QCOMPARE(counter.text(), QStringLiteral("0"));
}

// The bar skips repaints that would show the same picture; it must still show every change
// of its handle, growing text and emptied text alike.
void TestLogPane::scrollBarFollowsTheText() {
    LogModel model;
    QLabel counter;
    LogPane pane(QStringLiteral("RichTextBox1"), model, counter, "接收内容：字节数");
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QScrollBar* bar = pane.verticalScrollBar();
    PaintCounter paints(*bar);
    bar->update();
    QTRY_VERIFY(paints.count > 0);
    QCoreApplication::processEvents();
    const auto handleMovesAfter = [&](const auto& change) {
        const int before = paints.count;
        change();
        pane.refresh();
        return QTest::qWaitFor([&] { return paints.count > before; });
    };
    const auto add = [&](int entries) {
        for (int i = 0; i < entries; ++i) {
            model.prepend(entry(i));
        }
    };
    QVERIFY(handleMovesAfter([&] { add(6); }));
    const int half = bar->maximum();
    QVERIFY(half > 0);
    QVERIFY(handleMovesAfter([&] { add(6); }));
    QVERIFY(bar->maximum() > half);
    QVERIFY(handleMovesAfter([&] { model.clear(); }));
    QCOMPARE(bar->maximum(), 0);
}

QTEST_MAIN(TestLogPane)
#include "tst_logpane.moc"
