// SPDX-License-Identifier: GPL-3.0-or-later
// torvane-cli params: parameter sets read from, written to and compared between simulated
// drives and files, as a production script runs them.

#include "CliProcess.h"
#include "PtyPair.h"
#include "SimulatorProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace torvane;

namespace {

// Every run gets Chinese messages through --lang zh, so each expected text in these tests is the
// Chinese output; the process is then left to finishCli with a limit of 60000 to exit.
CliResult runCli(const QStringList& arguments) {
    QProcess process;
    // A loaded test machine may keep the simulator from answering within a real line's wait;
    // a reply that is not coming is then still given up on soon.
    process.start(QStringLiteral(CLI_PATH),
                  QStringList{QStringLiteral("--lang"), QStringLiteral("zh"),
                              QStringLiteral("--timeout"), QStringLiteral("500")} +
                      arguments);
    return finishCli(process, 60000);
}

// A file that cannot be opened, or is not a JSON object, gives an empty object. A later lookup
// then yields an undefined value, so a bad file fails the comparison instead of aborting the test.
QJsonObject valuesIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("values"))
        .toObject();
}

// True only when the file opens and every byte of the text is written, so a short write also fails
// the QVERIFY around it.
bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Splits on '\n' and drops empty lines, keeping output order. The prefix match is case-sensitive,
// so it lets a test compare just the lines for one kind of entry and ignore headers and summaries.
QStringList linesStartingWith(const QString& text, const QString& start) {
    QStringList found;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(start)) {
            found << line;
        }
    }
    return found;
}

} // namespace

class TstCliParams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readCloneAndDiff();
    void readWithoutReplyLeavesAGap();
    void cloneToEightDrivesWithOneFaulty();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
};

// The set-max-speed run gives no --address, and the later diff shows drive 2 still at 10000. That
// diff therefore also shows the set reached drive 1 and not drive 2.
void TstCliParams::readCloneAndDiff() {
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--addresses"), QStringLiteral("1,2")}, false));
    const QStringList port{QStringLiteral("--port"), sim.path};
    QCOMPARE(runCli(port + QStringList{QStringLiteral("set-max-speed"), QStringLiteral("22222")})
                 .exitCode,
             0);

    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.json"));
    CliResult read = runCli(port + QStringList{QStringLiteral("params"), QStringLiteral("read"),
                                               QStringLiteral("-o"), one});
    QCOMPARE(read.exitCode, 0);
    QVERIFY2(read.out.contains(QStringLiteral("set_max_speed = 22222 pulses/s")),
             qPrintable(read.out));
    // The file must hold the value read back from drive 1, not just the printed line.
    QCOMPARE(valuesIn(one).value(QStringLiteral("set_max_speed")).toInteger(), 22222);
    QCOMPARE(valuesIn(one).value(QStringLiteral("store_io_command.31")).toString(), QString());

    const QStringList diffFileDrive2{QStringLiteral("params"), QStringLiteral("diff"), one,
                                     QStringLiteral("drive:2")};
    CliResult diff = runCli(port + diffFileDrive2);
    // A diff that finds differences exits with 2. Only the set_ lines are checked, in the form
    // "name: left | right", with the file's value first and drive 2's second.
    QCOMPARE(diff.exitCode, 2);
    QCOMPARE(linesStartingWith(diff.out, QStringLiteral("set_")),
             QStringList{QStringLiteral("set_max_speed: 22222 pulses/s | 10000 pulses/s")});

    CliResult write = runCli(port + QStringList{QStringLiteral("params"), QStringLiteral("write"),
                                                one, QStringLiteral("--addresses"),
                                                QStringLiteral("2"), QStringLiteral("--verify")});
    QCOMPARE(write.exitCode, 0);
    // Only address 2 was written, so exactly one per-drive result line may appear.
    QCOMPARE(linesStartingWith(write.out, QStringLiteral("驱动器")).size(), 1);
    QVERIFY2(write.out.contains(QStringLiteral("驱动器 02：已写入 39 项，读回核对一致")),
             qPrintable(write.out));

    // After the verified write, the file and drive 2 agree, and so do both drives. Each of these
    // diffs exits with 0.
    QCOMPARE(runCli(port + diffFileDrive2).exitCode, 0);
    QCOMPARE(runCli(port + QStringList{QStringLiteral("params"), QStringLiteral("diff"),
                                       QStringLiteral("drive:1"), QStringLiteral("drive:2")})
                 .exitCode,
             0);

    // One changed value in a copy of the file is one difference, found without a port.
    QFile file(one);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // This relies on the file spelling the entry exactly as "set_deceleration": 20000. If the
    // written layout differed, nothing would be replaced and the diff at the next step would exit
    // with 0, failing the check.
    text.replace("\"set_deceleration\": 20000", "\"set_deceleration\": 12345");
    const QString changed = dir.filePath(QStringLiteral("changed.json"));
    QVERIFY(writeFile(changed, text));
    // Both operands are files, so no --port is given and no line is opened.
    diff = runCli({QStringLiteral("params"), QStringLiteral("diff"), one, changed});
    QCOMPARE(diff.exitCode, 2);
    QCOMPARE(linesStartingWith(diff.out, QStringLiteral("set_")),
             QStringList{QStringLiteral("set_deceleration: 20000 | 12345")});
}

void TstCliParams::readWithoutReplyLeavesAGap() {
    SimulatorProcess sim;
    // The fourth reply is lost: the maximum speed's.
    QVERIFY(sim.start({QStringLiteral("--drop-every"), QStringLiteral("4")}, false));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gap.json"));
    const CliResult read = runCli({QStringLiteral("--port"), sim.path, QStringLiteral("params"),
                                   QStringLiteral("read"), QStringLiteral("-o"), path});
    // A read with an unanswered entry still finishes but exits with 1.
    QCOMPARE(read.exitCode, 1);
    // Entries before the lost reply are printed normally.
    QVERIFY2(read.out.contains(QStringLiteral("set_start_speed = 500 pulses/s")),
             qPrintable(read.out));
    QVERIFY2(read.out.contains(QStringLiteral("set_max_speed = 无应答")), qPrintable(read.out));
    const QJsonObject values = valuesIn(path);
    // The unanswered entry stays in the file as an explicit null, not as a missing key, so a gap
    // can be told apart from an unknown name.
    QVERIFY(values.contains(QStringLiteral("set_max_speed")));
    QVERIFY(values.value(QStringLiteral("set_max_speed")).isNull());
    // Reading goes on after the lost reply: the entry after it still arrives.
    QCOMPARE(values.value(QStringLiteral("set_end_speed")).toInteger(), 500);
}

void TstCliParams::cloneToEightDrivesWithOneFaulty() {
    SimulatorProcess sim;
    // Drive 5 listens at another speed: it never hears the writes.
    QVERIFY(sim.start({QStringLiteral("--addresses"), QStringLiteral("1,2,3,4,5,6,7,8"),
                       QStringLiteral("--drive-baud"), QStringLiteral("5:19200")},
                      false));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.json"));
    // The file holds three values and one write-only entry, four in all, which matches the count
    // each healthy drive reports.
    QVERIFY(writeFile(path, R"({"schema": 1, "values": {"set_start_speed": 700,
        "set_gear_numerator": 3, "store_io_command.02": "3D 00"},
        "write_only": {"control_direction": 1}})"));
    const CliResult write = runCli({QStringLiteral("--port"), sim.path, QStringLiteral("params"),
                                    QStringLiteral("write"), path, QStringLiteral("--addresses"),
                                    QStringLiteral("1-8"), QStringLiteral("--verify")});
    // One failed drive out of eight makes the whole write exit with 2. The other seven drives are
    // still written and reported.
    QCOMPARE(write.exitCode, 2);
    const QStringList drives = linesStartingWith(write.out, QStringLiteral("驱动器"));
    QCOMPARE(drives.size(), 8);
    // Lines come in address order. Index 4 is drive 05, whose first entry gets no answer, so
    // nothing after it is sent. The others are formatted with a two-digit, zero-padded address,
    // e.g. i = 0 gives "01".
    for (int i = 0; i < 8; ++i) {
        const QString expected =
            i == 4 ? QStringLiteral("驱动器 05：已写入 0 项，set_start_speed 无应答，其后未写")
                   : QStringLiteral("驱动器 %1：已写入 4 项，读回核对一致")
                         .arg(i + 1, 2, 10, QLatin1Char('0'));
        QCOMPARE(drives[i], expected);
    }
    QVERIFY2(write.out.contains(QStringLiteral("已写入：无")), qPrintable(write.out));
    // Two healthy drives at either end of the range read back alike after the clone.
    QCOMPARE(runCli({QStringLiteral("--port"), sim.path, QStringLiteral("params"),
                     QStringLiteral("diff"), QStringLiteral("drive:1"), QStringLiteral("drive:8")})
                 .exitCode,
             0);
}

// Each row gives the arguments, the file's contents and a text that the refusal's error output
// must contain.
void TstCliParams::refusedBeforeSending_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("file"); // written as set.json, named "SET" in the arguments
    QTest::addColumn<QString>("message");
    const QByteArray good = R"({"schema": 1, "values": {"set_start_speed": 700}})";
    QTest::newRow("no action") << QStringList{QStringLiteral("params")} << good
                               << QStringLiteral("read、write 或 diff");
    QTest::newRow("read without -o")
        << QStringList{QStringLiteral("params"), QStringLiteral("read")} << good
        << QStringLiteral("params read -o FILE");
    QTest::newRow("file missing") << QStringList{QStringLiteral("params"), QStringLiteral("write"),
                                                 QStringLiteral("none")}
                                  << good << QStringLiteral("none");
    // The value is far larger than the drive's field can hold, and the refusal names the entry.
    QTest::newRow("value beyond its field")
        << QStringList{QStringLiteral("params"), QStringLiteral("write"), QStringLiteral("SET")}
        << QByteArray(R"({"schema": 1, "values": {"set_start_speed": 99999999999}})")
        << QStringLiteral("set_start_speed");
    QTest::newRow("broadcast in the list")
        << QStringList{QStringLiteral("params"), QStringLiteral("write"), QStringLiteral("SET"),
                       QStringLiteral("--addresses"), QStringLiteral("0-3")}
        << good << QStringLiteral("0-3");
    QTest::newRow("broadcast drive")
        << QStringList{QStringLiteral("params"), QStringLiteral("diff"), QStringLiteral("SET"),
                       QStringLiteral("drive:0")}
        << good << QStringLiteral("drive:0");
    QTest::newRow("broadcast address")
        << QStringList{QStringLiteral("--address"), QStringLiteral("0"),  QStringLiteral("params"),
                       QStringLiteral("read"),      QStringLiteral("-o"), QStringLiteral("SET")}
        << good << QStringLiteral("广播");
    // A file holding only these two entries leaves nothing that params write will send, so the run
    // is refused.
    QTest::newRow("nothing to write")
        << QStringList{QStringLiteral("params"), QStringLiteral("write"), QStringLiteral("SET")}
        << QByteArray(R"({"schema": 1, "values": {"set_address": 3, "set_baud_rate": 9600}})")
        << QStringLiteral("没有可写入");
    QTest::newRow("PLC mode") << QStringList{QStringLiteral("--plc"), QStringLiteral("0"),
                                             QStringLiteral("params"), QStringLiteral("write"),
                                             QStringLiteral("SET")}
                              << good << QStringLiteral("--plc");
    QTest::newRow("IO entry in ASC")
        << QStringList{QStringLiteral("--asc"), QStringLiteral("params"), QStringLiteral("write"),
                       QStringLiteral("SET")}
        << QByteArray(R"({"schema": 1, "values": {"store_io_command.04": "3C 00"}})")
        << QStringLiteral("RTU");
}

// Every row must be refused with exit code 3 before a single byte reaches the line.
void TstCliParams::refusedBeforeSending() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.json"));
    QVERIFY(writeFile(path, file));
    // The anchored pattern replaces only an argument that is exactly SET, leaving any other
    // argument that merely contains it unchanged.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^SET$")), path);
    // none.json is never created in the temporary directory, so the "file missing" row names a
    // path that does not exist. Its message "none" is found inside that path.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^none$")),
                               dir.filePath(QStringLiteral("none.json")));
    // A bare pty stands in for the line here instead of a simulator, so anything the CLI wrote
    // would be left waiting on the master side.
    PtyPair pty;
    QVERIFY(pty.isValid());
    const CliResult result =
        runCli(QStringList{QStringLiteral("--port"), pty.slavePath()} + arguments);
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // Reading one byte with a 200 wait must return nothing. This shows the refusal came before
    // anything was written to the port.
    QCOMPARE(pty.read(1, 200), QByteArray());
}

// The CLI tests need no GUI application object.
QTEST_GUILESS_MAIN(TstCliParams)
#include "tst_cli_params.moc"
