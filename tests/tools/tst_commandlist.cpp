// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CommandList.h"

#include <QTest>

using namespace torvane;

namespace {

// One tick as "sent bytes (hex, '-' for nothing) next-index interval".
QString describe(const ListStep& step) {
    // toHex gives lower-case digits, which is why every expected trace writes bytes as "0a" rather
    // than "0A"; an empty frame becomes "-" so a tick that sends nothing stays visible.
    const QString sent =
        step.frame.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(step.frame.toHex());
    // The three fields are separated by single spaces, so a trace row such as "0a 2 300" reads:
    // sent 0x0A, next position 2, wait 300 ms.
    return QStringLiteral("%1 %2 %3").arg(sent).arg(step.nextIndex).arg(step.interval);
}

// Plays the role of the timer: the list is reached only through its size and a row reader, and the
// position lives in the caller's variable from one tick to the next.
QString tick(const QStringList& entries, qint16& index, int gap) {
    const ListStep step = stepCommandList(
        entries.size(), [&entries](qsizetype row) { return entries.at(row); }, index, gap);
    // Writing the next position back is what walks the list; without it every call would replay
    // the same position.
    index = step.nextIndex;
    return describe(step);
}

} // namespace

class TestCommandList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticks_data();
    void ticks();
    void editsWhileRunning();
    void longListStartsOverWhereThePositionEnds();
    void gapText_data();
    void gapText();
    void delayLimits_data();
    void delayLimits();
};

// Each row runs as many ticks as its trace has entries, starting at position 0. For the first row,
// {0A, Delay:300, 0B} with gap 1000: position 0 sends 0a, the Delay right after it is consumed, so
// the next position is 2 and the wait is 300; position 2 sends 0b, the end wraps to 0 and the wait
// is the gap of 1000.
void TestCommandList::ticks_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QStringList>("trace");

    const QString a = QStringLiteral("0A");
    const QString b = QStringLiteral("0B");
    const QString c = QStringLiteral("0C");
    QTest::newRow("delay is the gap after the entry before it")
        << QStringList{a, "Delay:300", b} << 1000
        << QStringList{"0a 2 300", "0b 0 1000", "0a 2 300", "0b 0 1000"};
    // A Delay at position 0 has no entry before it, so it is spent as one tick that sends nothing
    // and waits the plain gap.
    QTest::newRow("delay in first position costs one tick")
        << QStringList{"Delay:300", a, b} << 1000
        << QStringList{"- 1 1000", "0a 2 1000", "0b 0 1000", "- 1 1000"};
    // 0b at position 1 is followed by the Delay at position 2, the last entry, so the next
    // position wraps to 0 and the wait is 300 instead of the gap of 700.
    QTest::newRow("delay as last entry is the gap back to the top")
        << QStringList{a, b, "Delay:300"} << 700 << QStringList{"0a 1 700", "0b 0 300", "0a 1 700"};
    QTest::newRow("GoIdx:0 repeats the entry before it")
        << QStringList{a, "GoIdx:0"} << 500 << QStringList{"0a 0 500", "0a 0 500", "0a 0 500"};
    QTest::newRow("jump back never reaches the entry after it")
        << QStringList{a, b, "GoIdx:0", c} << 500
        << QStringList{"0a 1 500", "0b 0 500", "0a 1 500", "0b 0 500"};
    // A jump equal to the list size is accepted but lands past the end, and there the tick sends
    // nothing and waits 1000 whatever the gap is; every idle row here shows that same 1000.
    QTest::newRow("GoIdx:4 in four entries idles")
        << QStringList{a, "GoIdx:4", b, c} << 500
        << QStringList{"0a 4 500", "- 4 1000", "- 4 1000"};
    // A jump larger than the size is not taken after 0a; its own position is then spent as a tick
    // that sends nothing but keeps the gap, before 0b and 0c go out in turn.
    QTest::newRow("GoIdx:5 in four entries is ignored")
        << QStringList{a, "GoIdx:5", b, c} << 500
        << QStringList{"0a 1 500", "- 2 500", "0b 3 500", "0c 0 500"};
    QTest::newRow("negative jump idles")
        << QStringList{a, "GoIdx:-1"} << 500 << QStringList{"0a -1 500", "- -1 1000"};
    // -40000 does not fit the 16-bit position, so it is treated like the out-of-range GoIdx:5
    // rather than like the negative jump above it.
    QTest::newRow("jump beyond a 16-bit position is ignored")
        << QStringList{a, "GoIdx:-40000", b} << 500
        << QStringList{"0a 1 500", "- 2 500", "0b 0 500"};
    QTest::newRow("unreadable jump goes to the top")
        << QStringList{a, b, "GoIdx:x"} << 500 << QStringList{"0a 1 500", "0b 0 500"};
    // An empty entry, unlike the blank " " further down, holds the position on itself for good,
    // waiting 1000 each time.
    QTest::newRow("empty entry idles for ever")
        << QStringList{a, "", b} << 500 << QStringList{"0a 1 500", "- 1 1000", "- 1 1000"};
    QTest::newRow("empty list idles") << QStringList{} << 500 << QStringList{"- 0 1000"};
    // A wait of 0 ends the ticking, so the trace has only the one tick that produced it.
    QTest::newRow("delay of 0 stops the ticks")
        << QStringList{a, "Delay:0", b} << 1000 << QStringList{"0a 2 0"};
    QTest::newRow("unreadable delay reads as 0")
        << QStringList{a, "Delay:x", b} << 1000 << QStringList{"0a 2 0"};
    // 65536 is refused as a wait, yet the entry is still consumed after 0a: the next position is
    // 2, not 1.
    QTest::newRow("delay above 65535 keeps the gap but is stepped over")
        << QStringList{a, "Delay:65536", b} << 1000 << QStringList{"0a 2 1000", "0b 0 1000"};
    QTest::newRow("negative delay keeps the gap")
        << QStringList{a, "Delay:-5", b} << 1000 << QStringList{"0a 2 1000"};
    QTest::newRow("delay 65535 is used")
        << QStringList{a, "Delay:65535"} << 1000 << QStringList{"0a 0 65535"};
    // 300.5 rounds down to 300 and 301.5 up to 302; the second case also uses '=' after the tag.
    // 0b at position 2 takes the Delay at 3 and wraps to 0 because 4 equals the size.
    QTest::newRow("delay ties round to even") << QStringList{a, "Delay:300.5", b, "Delay=301.5"}
                                              << 1000 << QStringList{"0a 2 300", "0b 0 302"};
    // Only the tag "Delay" and the text after the sixth character count, so "Delay 250" is a delay
    // of 250 just as "Delay:250" would be.
    QTest::newRow("separator is never looked at")
        << QStringList{a, "Delay 250", b} << 1000 << QStringList{"0a 2 250"};
    // The tag is matched with its case, so this entry is sent as a hex line and takes the plain
    // gap.
    QTest::newRow("lower-case delay is a hex line")
        << QStringList{a, "delay:300"} << 1000 << QStringList{"0a 1 1000", "de00003000 0 1000"};
    QTest::newRow("five characters are a hex line")
        << QStringList{a, "Delay"} << 1000 << QStringList{"0a 1 1000", "de0000 0 1000"};
    // Spaces and letter case do not change the bytes; the third entry's bytes are whatever the hex
    // reading gives, as traced.
    QTest::newRow("hex line spacing and case")
        << QStringList{"0136000f4d", "01 36 00 0F 4D ", "1 2 3"} << 10
        << QStringList{"0136000f4d 1 10", "0136000f4d 2 10", "1203 0 10"};
    // A blank entry sends nothing but, unlike the empty one, spends one gap and moves on.
    QTest::newRow("blank entry sends nothing but paces")
        << QStringList{" ", a} << 10 << QStringList{"- 1 10", "0a 0 10"};
    // Expectation lines are stepped over after the entry before them, several in a row included:
    // 0b at position 2 skips both at 3 and 4 and wraps to 0.
    QTest::newRow("expectation goes with the entry before it")
        << QStringList{a, "Expect:ok", b, "Expect:timeout", "Expect:ok"} << 500
        << QStringList{"0a 2 500", "0b 0 500", "0a 2 500"};
    // An expectation between an entry and a Delay does not stop the Delay from setting that
    // entry's wait: next position 3, wait 300.
    QTest::newRow("delay after an expectation is the entry's gap")
        << QStringList{a, "Expect:query_speed=5", "Delay:300", b} << 1000
        << QStringList{"0a 3 300", "0b 0 1000"};
    QTest::newRow("jump after an expectation")
        << QStringList{a, "Expect:ok", "GoIdx:0", b} << 500 << QStringList{"0a 0 500", "0a 0 500"};
    QTest::newRow("expectation in first position sends nothing")
        << QStringList{"Expect:ok", a} << 1000 << QStringList{"- 1 1000", "0a 0 1000"};
}

// The position starts at 0 for every row, and the trace length alone decides how many ticks run.
void TestCommandList::ticks() {
    QFETCH(QStringList, entries);
    QFETCH(int, gap);
    QFETCH(QStringList, trace);
    qint16 index = 0;
    QStringList seen;
    for (qsizetype i = 0; i < trace.size(); ++i) {
        seen << tick(entries, index, gap);
    }
    QCOMPARE(seen, trace);
}

// The list is read afresh on each tick while the position carries over, as it would when entries
// are edited during a run.
void TestCommandList::editsWhileRunning() {
    QStringList entries{"0A", "0B", "0C"};
    qint16 index = 0;
    QCOMPARE(tick(entries, index, 100), QStringLiteral("0a 1 100"));
    // Deleting before the position skips one entry.
    entries.removeFirst();
    // After the removal the list is {0B, 0C}, so position 1 now names 0C and the wrap goes back to
    // 0B.
    QCOMPARE(tick(entries, index, 100), QStringLiteral("0c 0 100"));
    QCOMPARE(tick(entries, index, 100), QStringLiteral("0b 1 100"));
    // A position beyond the new end idles until entries reach it again.
    entries.clear();
    // The position 1 is kept while idling, so the run can pick it up again once the list grows.
    QCOMPARE(tick(entries, index, 100), QStringLiteral("- 1 1000"));
    entries << "0D";
    // With one entry, position 1 still equals the size, so it keeps idling.
    QCOMPARE(tick(entries, index, 100), QStringLiteral("- 1 1000"));
    entries << "0E"
            << "Delay:40";
    // Position 1 is now 0E; the Delay:40 at position 2 is the last entry, so the next position
    // wraps to 0 with a wait of 40.
    QCOMPARE(tick(entries, index, 100), QStringLiteral("0e 0 40"));
}

// 32767 is the largest 16-bit position; the step after it starts over at 0 although the
// 40000-entry list goes on.
void TestCommandList::longListStartsOverWhereThePositionEnds() {
    const QStringList entries(40000, QStringLiteral("0A"));
    qint16 index = 32767;
    QCOMPARE(tick(entries, index, 100), QStringLiteral("0a 0 100"));
}

// Accepted gaps are whole numbers from 1 to 65535; blanks anywhere are removed first, so " 2 50 "
// reads as 250.
void TestCommandList::gapText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("gap"); // 0: refused
    QTest::newRow("default") << "1000" << 1000;
    QTest::newRow("smallest") << "1" << 1;
    QTest::newRow("largest") << "65535" << 65535;
    QTest::newRow("blanks are ignored") << " 2 50 " << 250;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("unreadable") << "abc" << 0;
    QTest::newRow("too large") << "65536" << 0;
    QTest::newRow("negative") << "-10" << 0;
    QTest::newRow("fraction") << "10.5" << 0;
    QTest::newRow("huge") << "1e400" << 0;
}

// A refusal comes back empty and maps to 0, which is safe here because 0 itself is refused as
// well.
void TestCommandList::gapText() {
    QFETCH(QString, text);
    QFETCH(int, gap);
    QCOMPARE(gapFromText(text).value_or(0), gap);
}

// The delay text is only replaced when it is empty, unreadable or a number outside 50..60000; a
// fraction or trailing text inside the limits is left as typed.
void TestCommandList::delayLimits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("7 becomes 50") << "7"
                                  << "50";
    QTest::newRow("70000 becomes 60000") << "70000"
                                         << "60000";
    QTest::newRow("empty becomes 50") << ""
                                      << "50";
    QTest::newRow("unreadable becomes 50") << "x"
                                           << "50";
    QTest::newRow("50 stays") << "50"
                              << "50";
    QTest::newRow("60000 stays") << "60000"
                                 << "60000";
    QTest::newRow("fraction inside stays") << "300.5"
                                           << "300.5";
    QTest::newRow("text after a number stays") << "300ms"
                                               << "300ms";
}

void TestCommandList::delayLimits() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // An empty result means the text needs no change, hence the fallback to the text itself.
    QCOMPARE(limitDelayText(text).value_or(text), shown);
    QVERIFY(!limitDelayText(shown)); // the replacement is left alone when tested again
}

// The checked functions need no application object, unlike the panel tests, which build widgets.
QTEST_APPLESS_MAIN(TestCommandList)
#include "tst_commandlist.moc"
