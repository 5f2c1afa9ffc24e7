// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxWatcher.h"
#include "OpenWorkbench.h"
#include "ReferenceChecksums.h"
#include "link/SessionClock.h"
#include "ui/LogPane.h"
#include "ui/SessionTools.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace torvane;

namespace {

// A line beginning with HH:MM:SS.mmm and a space: 12 characters plus the space, hence mid(13)
// below.
const QRegularExpression kStamped(QStringLiteral(R"(^(\d\d:\d\d:\d\d\.\d\d\d) )"));

// An empty string when the file cannot be opened, so a check on a missing file fails instead of
// reading stale text.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestSessionTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timestampsOnlyWhenTicked();
    void saveWritesLogsAsTheyStand();
    void paneCopiesFromKeyboardAndClearsFromMenu();
    void lostCaptureFolderStopsOnlyTheCapture();
};

// Without the tick, lines begin straight with SndAsc: or RecAsc:. With it, each gets a time of
// day, checked against clock readings taken before the send, before the reply and after it.
void TestSessionTools::timestampsOnlyWhenTicked() {
    OpenWorkbench bench;
    QVERIFY(bench.window->port().isOpen());
    // Payload 01 20 00 with a CRC appended by withReferenceCrc, written from the pty side as the
    // reply.
    const QByteArray ack = withReferenceCrc(QByteArray::fromHex("012000"));
    bench.click("Command12");
    QTRY_VERIFY(!bench.window->sendLog().text().isEmpty());
    QVERIFY(bench.window->sendLog().text().startsWith(QStringLiteral("SndAsc:")));
    bench.pty.write(ack);
    QTRY_VERIFY(!bench.window->receiveLog().text().isEmpty());
    QVERIFY(bench.window->receiveLog().text().startsWith(QStringLiteral("RecAsc:")));

    bench.get<QCheckBox>("TimestampCheck")->setChecked(true);
    const QString beforeSend = SessionClock::timeOfDay(SessionClock::now());
    bench.click("Command12");
    QTRY_VERIFY(kStamped.match(bench.window->sendLog().text()).hasMatch());
    const QString sent = kStamped.match(bench.window->sendLog().text()).captured(1);
    QVERIFY(bench.window->sendLog().text().mid(13).startsWith(QStringLiteral("SndAsc:")));
    const QString beforeReply = SessionClock::timeOfDay(SessionClock::now());
    bench.pty.write(ack);
    QTRY_VERIFY(kStamped.match(bench.window->receiveLog().text()).hasMatch());
    const QString received = kStamped.match(bench.window->receiveLog().text()).captured(1);
    QVERIFY(bench.window->receiveLog().text().mid(13).startsWith(QStringLiteral("RecAsc:")));
    const QString after = SessionClock::timeOfDay(SessionClock::now());
    // Fixed-width HH:MM:SS.mmm strings order as their times do, so a plain string comparison
    // checks the stamp lies between the readings.
    QVERIFY2(beforeSend <= sent && sent <= beforeReply, qPrintable(sent));
    QVERIFY2(beforeReply <= received && received <= after, qPrintable(received));
}

void TestSessionTools::saveWritesLogsAsTheyStand() {
    OpenWorkbench bench;
    MessageBoxWatcher boxes;
    QTemporaryDir dir;
    QString answer;
    // The file dialog is replaced by a lambda that returns whatever `answer` holds when asked, so
    // each save writes where the test last set it.
    bench.window->sessionTools().setFileNameAsker(
        [&answer](const QString&, const QString&) { return answer; });
    bench.click("Command12");
    bench.pty.write(withReferenceCrc(QByteArray::fromHex("012000")));
    QTRY_VERIFY(!bench.window->receiveLog().text().isEmpty());
    QTRY_VERIFY(!bench.window->sendLog().text().isEmpty());
    const QString receiveText = bench.window->receiveLog().text();
    const QString sendText = bench.window->sendLog().text();

    answer = dir.filePath(QStringLiteral("both.txt"));
    bench.click("SaveLogsButton");
    // Both logs go into one file: the receive header and log, a newline, then the send header and
    // log.
    QCOMPARE(readAll(answer), QStringLiteral("接收内容：\n") + receiveText +
                                  QStringLiteral("\n发送内容：\n") + sendText);

    answer = dir.filePath(QStringLiteral("sent.txt"));
    // RichTextBox2's own Save action writes the send log alone.
    bench.get<LogPane>("RichTextBox2")
        ->findChild<QAction*>(QStringLiteral("SaveAction"))
        ->trigger();
    QCOMPARE(readAll(answer), sendText);

    // A file that cannot be written is said so, naming it; nothing is left behind.
    answer = dir.filePath(QStringLiteral("missing/logs.txt"));
    bench.click("SaveLogsButton");
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.first().contains(answer));
    QVERIFY(bench.window->statusBar()->currentMessage().contains(answer));
    QVERIFY(!QFileInfo::exists(answer));
}

// Copying works both from Ctrl+A and Ctrl+C and from the pane's menu actions; the clipboard is
// cleared between them so the second check proves the menu copied.
void TestSessionTools::paneCopiesFromKeyboardAndClearsFromMenu() {
    OpenWorkbench bench;
    bench.click("Command12");
    QTRY_VERIFY(!bench.window->sendLog().text().isEmpty());
    auto* pane = bench.get<LogPane>("RichTextBox2");
    // The pane is refreshed before it is read, so it holds the send log's text.
    pane->refresh();
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!pane->toPlainText().isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), pane->toPlainText());

    QGuiApplication::clipboard()->clear();
    pane->findChild<QAction*>(QStringLiteral("SelectAllAction"))->trigger();
    pane->findChild<QAction*>(QStringLiteral("CopyAction"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), pane->toPlainText());

    // Clearing from the menu empties the send log itself, and after a refresh Label44 reads 0.
    pane->findChild<QAction*>(QStringLiteral("ClearAction"))->trigger();
    QCOMPARE(bench.window->sendLog().text(), QString());
    pane->refresh();
    QCOMPARE(bench.get<QLabel>("Label44")->text(), QStringLiteral("0"));
}

// The asker returns a CSV path inside a folder that is then deleted while capturing.
void TestSessionTools::lostCaptureFolderStopsOnlyTheCapture() {
    OpenWorkbench bench;
    MessageBoxWatcher boxes;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("captures"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/run.csv");
    bench.window->sessionTools().setFileNameAsker(
        [&](const QString&, const QString&) { return path; });
    auto* button = bench.get<QPushButton>("CaptureButton");
    auto* state = bench.get<QLabel>("CaptureState");

    bench.click("CaptureButton");
    // While capturing, the button offers to stop and CaptureState names the file.
    QCOMPARE(button->text(), QStringLiteral("停止记录"));
    QVERIFY(state->isVisibleTo(bench.window.get()));
    QVERIFY(state->text().contains(path));
    bench.click("Command12");
    // A sent frame shows up as a row containing ",TX,".
    QTRY_VERIFY(readAll(path).contains(QStringLiteral(",TX,")));

    QVERIFY(QDir(folder).removeRecursively());
    // Losing the folder is reported within 3 s in the status bar, naming the file, and in one
    // message box; the button and state label return to idle.
    QTRY_VERIFY_WITH_TIMEOUT(bench.window->statusBar()->currentMessage().contains(path), 3000);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(button->text(), QStringLiteral("记录到文件…"));
    QVERIFY(!state->isVisibleTo(bench.window.get()));
    // The logs and the line go on.
    const qint64 counted = bench.window->sendLog().byteCount();
    bench.click("Command12");
    QTRY_VERIFY(bench.window->sendLog().byteCount() > counted);
}

QTEST_MAIN(TestSessionTools)
#include "tst_sessiontools.moc"
