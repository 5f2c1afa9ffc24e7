// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchWithSimulator.h"
#include "ReferenceChecksums.h"
#include "ui/Language.h"
#include "ui/SessionTools.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

using namespace torvane;

namespace {

// Read by Python's own CSV reader: the header, one row per frame, times that never go back,
// every row with its line in Chinese whatever the window spoke; prints the TX rows, their
// bytes, the RX rows, their bytes, and the ports named.
const char* const kReadCapture = R"(
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f))
assert rows[0] == ["time", "direction", "port", "framing", "bytes", "checksum", "line"], rows[0]
body = rows[1:]
assert all(len(r) == 7 and r[5] == "ok" for r in body), body
times = [r[0] for r in body]
assert times == sorted(times), times
chinese = lambda text: any("\u4e00" <= c <= "\u9fff" for c in text)
assert all(chinese(r[6]) and not any(c.isascii() and c.isalpha() for c in r[6]) for r in body), \
    [r[6] for r in body]
tx = [r for r in body if r[1] == "TX"]
rx = [r for r in body if r[1] == "RX"]
assert len(tx) + len(rx) == len(body)
count = lambda rs: sum(len(r[4].split()) for r in rs)
print(len(tx), count(tx), len(rx), count(rx), ",".join(sorted({r[2] for r in body})))
)";

} // namespace

class TestSimCapture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exchangeIsCapturedRowByRow();
    void sentRowIsStampedBeforeItsReply();
};

namespace {

// Starts a capture into `path` with the window's button.
void startCapture(FrmMain& window, const QString& path) {
    window.sessionTools().setFileNameAsker([path](const QString&, const QString&) { return path; });
    QTest::mouseClick(window.control<QPushButton>("CaptureButton"), Qt::LeftButton);
}

} // namespace

void TestSimCapture::exchangeIsCapturedRowByRow() {
    BenchWithSimulator bench;
    QVERIFY(bench.start({QStringLiteral("--addresses"), QStringLiteral("1")}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exchange.csv"));
    startCapture(bench.window, path);

    int replies = 0;
    for (const QString& mode : {QStringLiteral("Modbus RTU"), QStringLiteral("Modbus ASC")}) {
        bench.setText("Combo7", mode);
        // The window speaks English for the second framing; the file does not change language.
        QVERIFY(setLanguage(mode.endsWith(QStringLiteral("ASC")) ? UiLanguage::English
                                                                 : UiLanguage::Chinese));
        // The closed-loop queries have no line in the send log.
        for (const char* button : {"Command12", "Command13", "Command46", "Command47"}) {
            bench.click(button);
            ++replies;
            QTRY_COMPARE(bench.window.receiveLog().text().count(QStringLiteral("RecHex:")),
                         replies);
        }
    }
    QVERIFY(setLanguage(UiLanguage::Chinese));
    bench.click("CaptureButton");

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReadCapture), path});
    QVERIFY(python.waitForFinished(20000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QStringList figures = QString::fromUtf8(python.readAllStandardOutput()).split(u' ');
    QCOMPARE(figures.size(), 5);
    QCOMPARE(figures[0].toInt(), replies);
    // The counters show what their panes last refreshed.
    QTRY_COMPARE(bench.window.control<QLabel>("Label44")->text(), figures[1]);
    QCOMPARE(figures[2].toInt(), replies);
    QTRY_COMPARE(bench.window.control<QLabel>("Label45")->text(), figures[3]);
    QCOMPARE(figures[4].trimmed(), bench.window.port().deviceName());
}

void TestSimCapture::sentRowIsStampedBeforeItsReply() {
    // The far side answers each request the moment it reads it; the requests go through the
    // queue, whose port reports them written only on a later pass of the event loop.
    PtyPair pty;
    FrmMain window;
    QVERIFY(openOnPty(window, pty));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stamps.csv"));
    startCapture(window, path);
    const QByteArray request = withReferenceCrc(QByteArray::fromHex("012000"));
    constexpr int kExchanges = 30;
    for (int i = 1; i <= kExchanges; ++i) {
        window.SendComm(request);
        QCOMPARE(pty.read(request.size()), request);
        QVERIFY(pty.write(request));
        QTRY_COMPARE(window.receiveLog().text().count(QStringLiteral("RecHex:")), i);
    }
    QTest::mouseClick(window.control<QPushButton>("CaptureButton"), Qt::LeftButton);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList sent;
    QStringList replies;
    for (const QByteArray& row : file.readAll().split('\n').mid(1)) {
        const QList<QByteArray> fields = row.split(',');
        if (fields.size() > 1) {
            (fields[1] == "TX" ? sent : replies) << QString::fromLatin1(fields[0]);
        }
    }
    QCOMPARE(sent.size(), kExchanges);
    QCOMPARE(replies.size(), kExchanges);
    // Times of one session share their offset: as texts they sort as times.
    for (int i = 0; i < kExchanges; ++i) {
        QVERIFY2(sent[i] <= replies[i], qPrintable(sent[i] + u' ' + replies[i]));
    }
}

QTEST_MAIN(TestSimCapture)
#include "tst_sim_capture.moc"
