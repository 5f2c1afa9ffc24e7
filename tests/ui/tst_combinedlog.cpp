// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenWindow.h"
#include "link/LogModel.h"
#include "ui/CombinedLog.h"
#include "ui/LogPane.h"
#include "ui/ScreenPacer.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QTest>

using namespace torvane;

class TestCombinedLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void interleavesByTimeWithDirections();
    void emptiedWhenBothLogsAre();
    void keepsTheSizeRuleAndStampsWithTheirEntry();
    void windowShowsARealExchange();
};

namespace {

// The members are built in the order they are declared, so both logs exist before the combined log
// is built over them.
struct Logs {
    LogModel receive;
    LogModel send;
    CombinedLog combined{receive, send};

    // Opens a new entry, puts its text in front of the log, and adds its byte count; an entry of
    // zero bytes still adds text.
    void entry(LogModel& log, const QString& text, qint64 bytes = 0) {
        log.beginEntry();
        log.prepend(text);
        log.addBytes(bytes);
    }
};

} // namespace

void TestCombinedLog::interleavesByTimeWithDirections() {
    Logs logs;
    logs.entry(logs.send, QStringLiteral("SndAsc:␁ \nSndHex:01 20 00 39 C0 \n查询位置\n\r"), 5);
    // Prepending after the entry is written puts the stamp in front of that entry, ahead of its
    // first direction mark, as the expected text shows.
    logs.send.prepend(QStringLiteral("12:00:00.100 "));
    logs.entry(logs.receive, QStringLiteral("RecAsc:␁&\nRecHex:01 26 04 \n"), 3);
    logs.entry(logs.send, QStringLiteral("已丢弃 2 帧未发送\n\r"));
    // Newest first: the drop note, then the reply, then the stamped request; every line gets its
    // direction mark, → for sent and ← for received.
    QCOMPARE(logs.combined.model().text(),
             QStringLiteral("→ 已丢弃 2 帧未发送\n\r"
                            "← RecAsc:␁&\n← RecHex:01 26 04 \n"
                            "12:00:00.100 → SndAsc:␁ \n→ SndHex:01 20 00 39 C0 \n→ 查询位置\n\r"));
    // 5 bytes sent plus 3 received plus 0 for the note gives 8.
    QCOMPARE(logs.combined.model().byteCount(), 8);
}

// Either clear button, or either log's own size rule, leaves the other direction's lines;
// clearing both (Ctrl+L) empties the combined log and its counter.
void TestCombinedLog::emptiedWhenBothLogsAre() {
    Logs logs;
    logs.entry(logs.send, QStringLiteral("SndHex:01 \n"), 1);
    logs.entry(logs.receive, QStringLiteral("RecHex:02 \n"), 1);
    // Clearing only the receive log leaves the combined text as it was, with both lines still in
    // it.
    logs.receive.clear();
    QCOMPARE(logs.combined.model().text(), QStringLiteral("← RecHex:02 \n→ SndHex:01 \n"));
    logs.entry(logs.receive, QStringLiteral("RecHex:03 \n"), 1);
    // The three one-byte entries add up: 1 + 1 + 1 = 3.
    QCOMPARE(logs.combined.model().byteCount(), 3);
    logs.send.clear();
    logs.receive.clear();
    QCOMPARE(logs.combined.model().text(), QString());
    QCOMPARE(logs.combined.model().byteCount(), 0);
    // After both logs are emptied the counter starts again from zero, so one new byte counts as 1.
    logs.entry(logs.send, QStringLiteral("SndHex:04 \n"), 1);
    QCOMPARE(logs.combined.model().byteCount(), 1);
}

void TestCombinedLog::keepsTheSizeRuleAndStampsWithTheirEntry() {
    Logs logs;
    // Each line is 7 characters of "SndHex:", 60 letters and " \n": 69 in all.
    const QString line = QStringLiteral("SndHex:%1 \n").arg(QString(60, u'A'));
    // Entries pile up until the combined text passes the limit; each time, the newest entry's
    // stamp must stay at the very start, ahead of the mark.
    while (logs.combined.model().text().size() <= LogModel::kLimit) {
        logs.entry(logs.send, line);
        logs.send.prepend(QStringLiteral("12:00:00.100 "));
        QVERIFY(logs.combined.model().text().startsWith(QStringLiteral("12:00:00.100 → SndHex")));
    }
    logs.entry(logs.send, line);
    logs.send.prepend(QStringLiteral("12:00:00.200 "));
    // Once the limit is passed, the next entry leaves only itself in the combined text, still with
    // its stamp.
    QCOMPARE(logs.combined.model().text(), QStringLiteral("12:00:00.200 → ") + line);
}

// A frame sent by a click and its reply over a pseudo-terminal: the combined view, chosen by
// its box in place of the two logs, shows the reply above the request.
void TestCombinedLog::windowShowsARealExchange() {
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    auto* choice = window.control<QCheckBox>("CombinedLogCheck");
    auto* pane = window.control<LogPane>("CombinedLogPane");
    // The combined pane is hidden until its box is checked, and checking it hides both single
    // logs.
    QVERIFY(!pane->isVisibleTo(&window));
    choice->setChecked(true);
    QVERIFY(pane->isVisibleTo(&window));
    QVERIFY(!window.control<LogPane>("RichTextBox1")->isVisibleTo(&window));
    QVERIFY(!window.control<LogPane>("RichTextBox2")->isVisibleTo(&window));
    QTest::mouseClick(window.control<QPushButton>("Command12"), Qt::LeftButton);
    // Collects what the click sent, so the expected send line can be built from the real bytes.
    const QByteArray request = pty.drain(100);
    QVERIFY(!request.isEmpty());
    QVERIFY(pty.write(QByteArray::fromHex("01200039C0")));
    QTRY_VERIFY(!window.receiveLog().text().isEmpty());
    // The pacer's pending update is applied at once, so the pane's text holds the reply before it
    // is read.
    window.screenPacer().apply();
    const QStringList lines = pane->toPlainText().split(u'\n');
    const auto lineOf = [&lines](const QString& start) {
        // A list index match must cover the whole line, so the escaped start is followed by ".*"
        // to let the rest of the line be anything.
        return lines.indexOf(QRegularExpression(QRegularExpression::escape(start) + ".*"));
    };
    const QString sent =
        QStringLiteral("→ SndHex:") + QString::fromLatin1(request.toHex(' ').toUpper());
    QVERIFY2(lineOf(QStringLiteral("← RecHex:01 20 00 39 C0")) >= 0, qPrintable(lines.join(u'|')));
    // A larger index is lower on the page, so the older request sits below the reply.
    QVERIFY2(lineOf(sent) > lineOf(QStringLiteral("← RecHex:01 20 00 39 C0")),
             qPrintable(lines.join(u'|')));

    // A lost port is noted in both logs, and once in the combined one, without a direction.
    pty.closeMaster();
    QTRY_VERIFY(window.receiveLog().text().contains(QStringLiteral("串口已断开")));
    QVERIFY(window.sendLog().text().contains(QStringLiteral("串口已断开")));
    window.screenPacer().apply();
    const QStringList now = pane->toPlainText().split(u'\n');
    const QStringList events = now.filter(QStringLiteral("串口已断开"));
    // Both logs hold the note, but the combined log shows it only once.
    QCOMPARE(events.size(), 1);
    QVERIFY2(!events[0].startsWith(CombinedLog::kSentMark) &&
                 !events[0].startsWith(CombinedLog::kReceivedMark),
             qPrintable(events[0]));

    // Unchecking the box brings the separate logs back.
    choice->setChecked(false);
    QVERIFY(!pane->isVisibleTo(&window));
    QVERIFY(window.control<LogPane>("RichTextBox1")->isVisibleTo(&window));
}

QTEST_MAIN(TestCombinedLog)
#include "tst_combinedlog.moc"
