// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LogModel.h"
#include "ui/LogFindBar.h"
#include "ui/LogPane.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace torvane;

// Each slot builds its own FindFixture, so no log or search state is shared between them.
class TestLogFind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesCounted_data();
    void matchesCounted();
    void nextAndPreviousWrap();
    void highlightFollowsNewLines();
};

namespace {

// A log pane with its find bar, open, as the window shows them.
struct FindFixture {
    // The declaration order matters. The model, counter and block exist before pane's initializer
    // uses them, and block is destroyed first, deleting the pane and bar that the layout parented
    // to it before the model goes.
    LogModel model;
    QLabel counter;
    QWidget block;
    LogPane* pane = new LogPane(QStringLiteral("RichTextBox1"), model, counter, "接收内容：字节数");
    LogFindBar* bar = new LogFindBar(*pane, "接收内容：");

    // The text goes in before the block is shown, and the bar opens only once the block is
    // visible.
    explicit FindFixture(const QString& text) {
        auto* column = new QVBoxLayout(&block);
        column->addWidget(pane);
        column->addWidget(bar);
        add(text);
        block.show();
        bar->open();
    }
    // beginEntry comes before prepend for each entry, and the pane shows the new text only after
    // refresh().
    void add(const QString& text) {
        model.beginEntry();
        model.prepend(text);
        pane->refresh();
    }
    void type(const QString& text) {
        bar->findChild<QLineEdit*>(QStringLiteral("FindField"))->setText(text);
    }
    QString shownCount() const {
        return bar->findChild<QLabel*>(QStringLiteral("FindCount"))->text();
    }
    // The selections are kept in the pane's order, so the expected lists below are ordered the
    // same way.
    QStringList highlighted() const {
        QStringList texts;
        for (const auto& selection : pane->extraSelections()) {
            texts << selection.cursor.selectedText();
        }
        return texts;
    }
};

// Three entries, each ending with \r, the last one led by a time stamp. Both SndHex lines and both
// "00 1A 00" runs give the double matches below.
const QString kLog =
    QStringLiteral("SndAsc:␁␆\nSndHex:01 06 00 1A 00 01 \n设定细分\n\r"
                   "RecAsc:␁␆\nRecHex:01 06 00 1A 00 01 \n接收数据校验错误(LRC)，未解码:\n\r"
                   "12:00:01.250 SndAsc:␁\nSndHex:01 60 \n");

} // namespace

void TestLogFind::matchesCounted_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("any case") << "sndhex" << QStringList{"SndHex", "SndHex"};
    QTest::newRow("hex bytes without blanks") << "00 1a00" << QStringList{"00 1A 00", "00 1A 00"};
    QTest::newRow("hex without blanks") << "0106001a" << QStringList{"01 06 00 1A", "01 06 00 1A"};
    // An even run of digits is read as whole bytes 10 60. It does not match across the byte
    // boundary in "01 60", even though the text contains "1 60".
    QTest::newRow("hex bytes stay bytes") << "1060" << QStringList{};
    // An odd digit count is searched as plain text and matches "1 6" inside "01 60".
    QTest::newRow("odd digits read as text") << "1 6" << QStringList{"1 6"};
    QTest::newRow("text with brackets") << "(lrc)" << QStringList{"(LRC)"};
    QTest::newRow("Chinese") << "细分" << QStringList{"细分"};
    QTest::newRow("time") << "12:00:01" << QStringList{"12:00:01"};
    QTest::newRow("blank") << "  " << QStringList{};
}

void TestLogFind::matchesCounted() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    FindFixture fixture(kLog);
    fixture.type(typed);
    QCOMPARE(fixture.highlighted(), found);
    QCOMPARE(fixture.bar->matchCount(), found.size());
    // The counter reads current/total: 1 of n once anything matches, and 0/0 when nothing does.
    QCOMPARE(fixture.shownCount(),
             QStringLiteral("%1/%2").arg(found.isEmpty() ? 0 : 1).arg(found.size()));
}

// Next goes down the log (to older lines), previous up; both wrap, and the view shows and
// selects the match it is on.
void TestLogFind::nextAndPreviousWrap() {
    FindFixture fixture(kLog);
    fixture.type(QStringLiteral("hex:01"));
    const auto at = [&] {
        return std::pair{fixture.shownCount(), fixture.pane->textCursor().selectionStart()};
    };
    // The selection start is compared with offsets into kLog, so the check relies on the pane's
    // positions matching kLog's. "Hex:01" is searched case-sensitively here, while the typed
    // "hex:01" matches regardless of case.
    const int first = int(kLog.indexOf(QStringLiteral("Hex:01")));
    const int second = int(kLog.indexOf(QStringLiteral("Hex:01"), first + 1));
    const int third = int(kLog.lastIndexOf(QStringLiteral("Hex:01")));
    QCOMPARE(at(), std::pair(QStringLiteral("1/3"), first));
    fixture.bar->next();
    QCOMPARE(at(), std::pair(QStringLiteral("2/3"), second));
    fixture.bar->next();
    QCOMPARE(at(), std::pair(QStringLiteral("3/3"), third));
    fixture.bar->next();
    // next() past the third match wraps to the first; previous() from the first wraps to the
    // third.
    QCOMPARE(at(), std::pair(QStringLiteral("1/3"), first));
    fixture.bar->previous();
    QCOMPARE(at(), std::pair(QStringLiteral("3/3"), third));
    fixture.bar->previous();
    QCOMPARE(at(), std::pair(QStringLiteral("2/3"), second));
}

// New entries on top while the bar is open are searched too; the match one is on stays the
// same line, its number moving down with it. An emptied log leaves nothing highlighted.
void TestLogFind::highlightFollowsNewLines() {
    FindFixture fixture(kLog);
    // Read as bytes 01 06, this matches the two "01 06" runs in kLog; next() moves to the second.
    fixture.type(QStringLiteral("0106"));
    fixture.bar->next();
    QCOMPARE(fixture.shownCount(), QStringLiteral("2/2"));
    fixture.add(QStringLiteral("RecHex:01 06 00 02 \n\r"));
    QTRY_COMPARE(fixture.shownCount(), QStringLiteral("3/3"));
    QCOMPARE(fixture.highlighted(), QStringList(3, QStringLiteral("01 06")));
    // The new entry goes on top, so its match starts after "RecHex:", at offset 7, and the match
    // that was second is now third.
    QCOMPARE(fixture.pane->extraSelections().constFirst().cursor.selectionStart(), 7);
    fixture.bar->next();
    QCOMPARE(fixture.shownCount(), QStringLiteral("1/3"));
    // The model does not tell the pane it was cleared; the refresh is needed. The counter is
    // polled because it may update after refresh returns.
    fixture.model.clear();
    fixture.pane->refresh();
    QTRY_COMPARE(fixture.shownCount(), QStringLiteral("0/0"));
    QCOMPARE(fixture.highlighted(), QStringList());
    // After the log was emptied, a new entry is searched again, giving 1/1.
    fixture.add(QStringLiteral("RecHex:01 06 \n\r"));
    QTRY_COMPARE(fixture.shownCount(), QStringLiteral("1/1"));
}

QTEST_MAIN(TestLogFind)
#include "tst_logfind.moc"
