// SPDX-License-Identifier: GPL-3.0-or-later
#include "PaintCounter.h"
#include "link/LogModel.h"
#include "ui/LogPane.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBlock>

using namespace torvane;

class TestLogPane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsItsModel();
    void aHiddenPaneCatchesUpWhenShown();
    void scrollBarFollowsTheText();
    void aFloodShowsTheHeadFirst();
    void textStartedAnewShowsItsTop();
    void copiesTheFrameAsHex_data();
    void copiesTheFrameAsHex();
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

// A pane hidden in its window skips the paced catch-up; once shown it shows the model whole,
// whether the show itself brings it up to date (a window on screen) or the next change asks
// for a catch-up again (a window not shown).
void TestLogPane::aHiddenPaneCatchesUpWhenShown() {
    for (const bool onScreen : {true, false}) {
        QWidget window;
        auto* block = new QWidget(&window);
        LogModel model;
        QLabel counter;
        auto* pane = new LogPane(QStringLiteral("CombinedLogPane"), model, counter,
                                 "接收内容：字节数", block);
        QSignalSpy asked(pane, &LogPane::refreshWanted);
        if (onScreen) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        block->hide();
        for (int i = 0; i < 3; ++i) {
            model.prepend(entry(i));
            model.addBytes(9);
        }
        QCOMPARE(asked.size(), 1);
        pane->catchUp();
        QCOMPARE(counter.text(), QStringLiteral("27"));
        block->show();
        if (!onScreen) {
            model.prepend(entry(3));
            QCOMPARE(asked.size(), 2);
            pane->catchUp();
        }
        QCOMPARE(pane->toPlainText(), shown(model.text()));
    }
}

// The bar skips repaints that would show the same picture and repaints only the rows its handle
// moves over; it must still show every change of its handle, growing text and emptied text
// alike, and paint nothing behind it.
void TestLogPane::scrollBarFollowsTheText() {
    LogModel model;
    QLabel counter;
    LogPane pane(QStringLiteral("RichTextBox1"), model, counter, "接收内容：字节数");
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane.resize(300, 200);
    pane.show();
    // Activation repaints the whole bar in its active colours: it must be over first.
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    QScrollBar* bar = pane.verticalScrollBar();
    PaintCounter paints(*bar);
    bar->update();
    QTRY_VERIFY(paints.count > 0);
    QCoreApplication::processEvents();
    // The bar covers its place: the pane's frame behind it is not painted again with it.
    PaintCounter frame(pane);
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
    // The handle shrinks at the top: only the rows it left are painted, not the whole bar.
    const auto handle = [bar] {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                            QStyle::SC_ScrollBarSlider, bar);
    };
    const QRect wasAt = handle();
    paints.painted = {};
    QVERIFY(handleMovesAfter([&] { add(6); }));
    QVERIFY(bar->maximum() > half);
    QVERIFY(handle() != wasAt);
    QVERIFY((QRegion(wasAt) - paints.painted).isEmpty());
    const QRect belowHandle(0, wasAt.bottom() + 3, bar->width(), bar->height());
    QVERIFY(belowHandle.top() < bar->height() - 20);
    QVERIFY(!paints.painted.intersects(belowHandle));
    // What is on screen is the whole bar as it would paint now.
    const QPoint at = bar->mapTo(&pane, QPoint(0, 0));
    const QImage onScreen =
        pane.screen()
            ->grabWindow(pane.winId(), at.x(), at.y(), bar->width(), bar->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(onScreen, bar->grab().toImage().convertToFormat(QImage::Format_RGB32));
    QVERIFY(handleMovesAfter([&] { model.clear(); }));
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(frame.count, 0);
}

// In a flood the model starts anew several times a second; a catch-up then puts in only what
// the pane can show, and the whole text follows once the stream pauses, or at once when the
// user turns to the pane. Lines that came on top in between stay in their place.
void TestLogPane::aFloodShowsTheHeadFirst() {
    QWidget window;
    LogModel model;
    QLabel counter;
    auto* pane =
        new LogPane(QStringLiteral("RichTextBox1"), model, counter, "接收内容：字节数", &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 250);
    pane->resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    const auto startAnew = [&] {
        model.clear();
        for (int i = 0; i < 300; ++i) {
            model.prepend(entry(i));
        }
    };
    for (const bool byFocus : {false, true}) {
        startAnew();
        // A catch-up says when all the pane shows is new: a stream overruns it.
        QVERIFY(pane->catchUp());
        QVERIFY(pane->toPlainText().size() < model.text().size() / 4);
        QVERIFY(shown(model.text()).startsWith(pane->toPlainText()));
        model.prepend(entry(1000));
        QVERIFY(!pane->catchUp());
        QVERIFY(shown(model.text()).startsWith(pane->toPlainText()));
        if (byFocus) {
            pane->setFocus();
            QCOMPARE(pane->toPlainText(), shown(model.text()));
        } else {
            QTRY_COMPARE(pane->toPlainText(), shown(model.text()));
        }
        other->setFocus();
    }
    for (int i = 0; i < 20; ++i) {
        model.prepend(entry(i));
    }
    QVERIFY(pane->catchUp());
}

// Whatever line the user had scrolled to is gone with the old text: the new one shows its newest
// lines, both when only its head goes in and when all of it does.
void TestLogPane::textStartedAnewShowsItsTop() {
    LogModel model;
    QLabel counter;
    LogPane pane(QStringLiteral("RichTextBox1"), model, counter, "接收内容：字节数");
    pane.resize(300, 200);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QScrollBar* bar = pane.verticalScrollBar();
    for (const bool whole : {false, true}) {
        for (int i = 0; i < 100; ++i) {
            model.prepend(entry(i));
        }
        pane.refresh();
        bar->setValue(bar->maximum());
        QVERIFY(bar->value() > 0);
        model.clear();
        for (int i = 0; i < 300; ++i) {
            model.prepend(entry(i));
        }
        if (whole) {
            pane.refresh();
        } else {
            pane.catchUp();
        }
        QCOMPARE(bar->value(), 0);
    }
}

// Ctrl+Shift+C on any line of an entry copies its frame's bytes, whatever stamp or direction
// mark stands before them; on a line of no frame the clipboard keeps what it held.
void TestLogPane::copiesTheFrameAsHex_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("copied");
    const QString sent = QStringLiteral("01 06 00 1A 00 04 E8 0F");
    const QString plc = QStringLiteral("01 06 00 0D 00 04 18 0A");
    const QString reply = QStringLiteral("01 26 04 2D 4A");
    QTest::newRow("hex line") << "SndHex:01 06" << sent;
    QTest::newRow("character line") << "␁␆" << sent;
    QTest::newRow("command label") << "设定细分" << sent;
    QTest::newRow("blank after the entry") << "" << sent;
    QTest::newRow("PLC marker") << "西门子标准格式" << plc;
    QTest::newRow("label under the PLC marker") << "设定加速度" << plc;
    QTest::newRow("time stamp") << "12:00:01.250" << reply;
    QTest::newRow("decoded reply") << "查询位置" << reply;
    QTest::newRow("combined, sent") << "→ 设定速度" << QStringLiteral("01 07 00 05");
    QTest::newRow("combined, received") << "← RecAsc" << QStringLiteral("3A 30 31");
    QTest::newRow("dropped note") << "已丢弃"
                                  << "unchanged";
    QTest::newRow("line event") << "设备已更换"
                                << "unchanged";
}

void TestLogPane::copiesTheFrameAsHex() {
    QFETCH(QString, line);
    QFETCH(QString, copied);
    LogModel model;
    QLabel counter;
    LogPane pane(QStringLiteral("RichTextBox2"), model, counter, "发送内容：字节数");
    model.prepend(QStringLiteral(
        "SndAsc:␁␆\nSndHex:01 06 00 1A 00 04 E8 0F \n设定细分\n\r"
        "已丢弃 2 帧未发送\n\r"
        "SndAsc:␁␆\nSndHex:01 06 00 0D 00 04 18 0A \n西门子标准格式:\n\r设定加速度\n\r"
        "12:00:01.250 RecAsc:␁&␄-J\nRecHex:01 26 04 2D 4A \n查询位置:\n\r"
        "12:00:02 设备已更换，未重新打开\n\r"
        "12:00:03.000 → SndAsc:␁␇\n→ SndHex:01 07 00 05 \n→ 设定速度\n\r"
        "← RecAsc::01\n← RecHex:3A 30 31 \n"));
    pane.refresh();
    pane.show();
    QApplication::setActiveWindow(&pane);
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    QTextBlock block = pane.document()->firstBlock();
    while (block.isValid() &&
           !(line.isEmpty() ? block.text().isEmpty() : block.text().contains(line))) {
        block = block.next();
    }
    QVERIFY(block.isValid());
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    pane.setTextCursor(cursor);
    pane.setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("unchanged"));
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

QTEST_MAIN(TestLogPane)
#include "tst_logpane.moc"
