// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchWithSimulator.h"
#include "ui/SessionTools.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

using namespace torvane;

namespace {

// Read by Python's own CSV reader: the header, one row per frame, times that never go back;
// prints the TX rows, their bytes, the RX rows, their bytes, and the ports named.
const char* const kReadCapture = R"(
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f))
assert rows[0] == ["time", "direction", "port", "framing", "bytes", "checksum", "line"], rows[0]
body = rows[1:]
assert all(len(r) == 7 and r[5] == "ok" for r in body), body
times = [r[0] for r in body]
assert times == sorted(times), times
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
};

void TestSimCapture::exchangeIsCapturedRowByRow() {
    BenchWithSimulator bench;
    QVERIFY(bench.start({QStringLiteral("--addresses"), QStringLiteral("1")}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exchange.csv"));
    bench.window.sessionTools().setFileNameAsker(
        [&path](const QString&, const QString&) { return path; });
    bench.click("CaptureButton");

    int replies = 0;
    for (const QString& mode : {QStringLiteral("Modbus RTU"), QStringLiteral("Modbus ASC")}) {
        bench.setText("Combo7", mode);
        for (const char* button : {"Command12", "Command13", "Command12"}) {
            bench.click(button);
            ++replies;
            QTRY_COMPARE(bench.window.receiveLog().text().count(QStringLiteral("RecHex:")),
                         replies);
        }
    }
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

QTEST_MAIN(TestSimCapture)
#include "tst_sim_capture.moc"
