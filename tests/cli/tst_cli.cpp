// SPDX-License-Identifier: GPL-3.0-or-later
// torvane-cli run as a script runs it: against the simulator for whole conversations, and
// against a bare pseudo-terminal whose far side the test reads for the exact bytes sent.

#include "CliProcess.h"
#include "PtyPair.h"
#include "ReferenceChecksums.h"
#include "SimulatorProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace torvane;

namespace {

// The tool is only started, not waited for, so a test can read the pseudo-terminal's far side
// while the tool still runs.
void startCli(QProcess& process, const QStringList& arguments) {
    process.start(QStringLiteral(CLI_PATH), arguments);
}

// For runs whose output and exit code are read only after the tool has ended.
CliResult runCli(const QStringList& arguments) {
    QProcess process;
    startCli(process, arguments);
    return finishCli(process);
}

QStringList lines(const QString& text) {
    // SkipEmptyParts drops the empty piece after the final newline, so a single printed line
    // counts as 1.
    return text.split(u'\n', Qt::SkipEmptyParts);
}

QString frameText(const char* requestHex) {
    // The request goes through withReferenceCrc and comes out as lowercase hex with spaces between
    // bytes, the form the command files in these tests hold.
    return QString::fromLatin1(withReferenceCrc(QByteArray::fromHex(requestHex)).toHex(' '));
}

bool writeList(const QString& path, const QStringList& entries) {
    QFile file(path);
    // Entries are joined with CRLF, and the last one is ended with CRLF too. The result is true
    // only when the file opened and every byte was written.
    const QByteArray bytes = entries.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The test cases of a JUnit file as a JUnit consumer reads them: "NAME pass" or "NAME fail",
// NAME being the case's name up to its colon. Empty when the file does not read as JUnit.
QStringList junitCases(const QString& path) {
    QProcess python;
    // The check needs /usr/bin/python3 with the junitparser module. The script prints each case's
    // name up to its first colon, then "fail" if any result is a Failure and "pass" otherwise.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys\n"
                                 "from junitparser import JUnitXml, Failure\n"
                                 "for suite in JUnitXml.fromfile(sys.argv[1]):\n"
                                 "    for case in suite:\n"
                                 "        bad = any(isinstance(r, Failure) "
                                 "for r in case.result)\n"
                                 "        print(case.name.split(':')[0], "
                                 "'fail' if bad else 'pass')\n"),
                  path});
    // Waits 30 s at most. A timeout or non-zero exit, such as a missing module, yields an empty
    // list and logs Python's error output, so the comparison that follows fails visibly.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return lines(QString::fromUtf8(python.readAllStandardOutput()));
}

} // namespace

// Qt Test runs each private slot, feeding each one the rows of its "_data" namesake.
class TstCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conversation_data();
    void conversation();
    void requestOnTheLine_data();
    void requestOnTheLine();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void portCannotBeOpened_data();
    void portCannotBeOpened();
    void lineHungUpWhileWaiting();
    void jsonAndFrames();
    void jsonTimeout();
    void language_data();
    void language();
    void commandFile_data();
    void commandFile();
    void expectations_data();
    void expectations();
    void repliesFindTheirRequests_data();
    void repliesFindTheirRequests();
};

// One simulator per row: its options, the commands run first (each must succeed), then the
// command checked with its output and exit code.
void TstCli::conversation_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("options");
    // "before" is a list of whole command lines, each run as its own process against the same
    // simulator.
    QTest::addColumn<QList<QStringList>>("before");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");

    // The speed set here persists in the simulator between processes, which is why a separate
    // query run reads back 1234.
    const QList<QStringList> setSpeed{{QStringLiteral("set-start-speed"), QStringLiteral("1234")}};
    const QStringList querySpeed{QStringLiteral("query-start-speed")};
    // The rows below expect the simulator to answer this speed with a failure reply and the tool
    // to exit with 2.
    const QStringList tooFast{QStringLiteral("set-start-speed"), QStringLiteral("2000000")};
    const QStringList asc{QStringLiteral("--asc")};
    // --plc takes a register base; 0 is at the bottom of the range that refusedBeforeSending
    // checks.
    const QStringList plc{QStringLiteral("--plc"), QStringLiteral("0")};

    // The output is checked as a prefix, so this only requires the line to begin with the
    // handshake text.
    QTest::newRow("RTU handshake") << QStringList() << QStringList() << QList<QStringList>()
                                   << QStringList{QStringLiteral("handshake")}
                                   << QStringLiteral("请求握手命令:") << QString() << 0;
    QTest::newRow("RTU value set, then read")
        << QStringList() << QStringList() << setSpeed << querySpeed
        << QStringLiteral("查询运动初速度: 1234 pulses/s") << QString() << 0;
    QTest::newRow("ASC value set, then read")
        << QStringList() << asc << setSpeed << querySpeed
        << QStringLiteral("查询运动初速度: 1234 pulses/s") << QString() << 0;
    QTest::newRow("PLC value written, then read")
        << QStringList() << plc << setSpeed << querySpeed
        << QStringLiteral("查询运动初速度: 1234 pulses/s") << QString() << 0;
    QTest::newRow("quiet prints the value alone")
        << QStringList() << QStringList{QStringLiteral("-q")} << setSpeed << querySpeed
        << QStringLiteral("1234") << QString() << 0;
    // Where a stopped move ends can vary, so only the minus sign after the prefix is checked.
    QTest::newRow("negative position")
        << QStringList() << QStringList()
        << QList<QStringList>{{QStringLiteral("move-relative"), QStringLiteral("-300")},
                              {QStringLiteral("stop-now")}}
        << QStringList{QStringLiteral("query-relative-position")}
        << QStringLiteral("查询运动相对位置:-") << QString() << 0;
    // With no setup, the simulator reports itself at the zero switch.
    QTest::newRow("status at the zero switch")
        << QStringList() << QStringList() << QList<QStringList>()
        << QStringList{QStringLiteral("query-status")}
        << QStringLiteral("查询运动状态: 停止 左限=0 零点=1 右限=0") << QString() << 0;
    // The simulator's input string is read from its last character: "00101" gives IN1=1, IN3=1 and
    // the rest 0.
    QTest::newRow("inputs") << QStringList{QStringLiteral("--inputs"), QStringLiteral("00101")}
                            << QStringList() << QList<QStringList>()
                            << QStringList{QStringLiteral("query-inputs")}
                            << QStringLiteral("查询 IN 1-5 状态: IN1=1 IN2=0 IN3=1 IN4=0 IN5=0")
                            << QString() << 0;
    // The simulator answers at both 1 and 0x2A. The tool reads "2A" as hex and so reaches the
    // second driver.
    QTest::newRow("second driver on the bus")
        << QStringList{QStringLiteral("--addresses"), QStringLiteral("1,0x2A")}
        << QStringList{QStringLiteral("--address"), QStringLiteral("2A")} << QList<QStringList>()
        << QStringList{QStringLiteral("query-address")}
        << QStringLiteral("查询设备地址:当前地址为2A") << QString() << 0;
    // A failure reply is a reply: it is printed on stdout, with exit code 2 rather than the 1 used
    // for silence.
    QTest::newRow("RTU failure reply")
        << QStringList() << QStringList() << QList<QStringList>() << tooFast
        << QStringLiteral("set-start-speed 的失败应答：错误 0x04（参数超出范围）") << QString()
        << 2;
    QTest::newRow("ASC failure reply")
        << QStringList() << asc << QList<QStringList>() << tooFast
        << QStringLiteral("set-start-speed 的失败应答：错误 0x04（参数超出范围）") << QString()
        << 2;
    // In PLC mode the refusal comes back as a Modbus exception with its own code and text.
    QTest::newRow("PLC exception") << QStringList() << plc << QList<QStringList>() << tooFast
                                   << QStringLiteral("set-start-speed 的失败应答：Modbus 异常 "
                                                     "0x03（非法数据值）")
                                   << QString() << 2;
    QTest::newRow("reply in pieces")
        << QStringList{QStringLiteral("--split-reply"), QStringLiteral("3:0")} << QStringList()
        << QList<QStringList>() << querySpeed << QStringLiteral("查询运动初速度: 500 pulses/s")
        << QString() << 0;
    QTest::newRow("stray bytes after the reply")
        << QStringList{QStringLiteral("--extra-bytes"), QStringLiteral("00FF")} << QStringList()
        << QList<QStringList>() << querySpeed << QStringLiteral("查询运动初速度: 500 pulses/s")
        << QString() << 0;
    QTest::newRow("RTU wrong checksum is no reply")
        << QStringList{QStringLiteral("--corrupt-every"), QStringLiteral("1")}
        << QStringList{QStringLiteral("-t"), QStringLiteral("300")} << QList<QStringList>()
        << querySpeed << QString() << QStringLiteral("CRC 错误的应答") << 1;
    QTest::newRow("ASC wrong checksum is no reply")
        << QStringList{QStringLiteral("--corrupt-every"), QStringLiteral("1")}
        << QStringList{QStringLiteral("--asc"), QStringLiteral("-t"), QStringLiteral("300")}
        << QList<QStringList>() << querySpeed << QString() << QStringLiteral("LRC 错误的应答") << 1;
    // A dropped reply and a late one read the same. The -t value reappears in the message, as 300
    // here and 200 in the next row.
    QTest::newRow("dropped reply")
        << QStringList{QStringLiteral("--drop-every"), QStringLiteral("1")}
        << QStringList{QStringLiteral("-t"), QStringLiteral("300")} << QList<QStringList>()
        << querySpeed << QString() << QStringLiteral("300 ms 内没有应答") << 1;
    QTest::newRow("reply later than the timeout")
        << QStringList{QStringLiteral("--reply-delay"), QStringLiteral("600")}
        << QStringList{QStringLiteral("-t"), QStringLiteral("200")} << QList<QStringList>()
        << querySpeed << QString() << QStringLiteral("200 ms 内没有应答") << 1;
}

void TstCli::conversation() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, options);
    QFETCH(QList<QStringList>, before);
    QFETCH(QStringList, command);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);

    // Each row gets a fresh simulator, so values set by one row's "before" steps never reach
    // another row.
    SimulatorProcess sim;
    QVERIFY(sim.start(simulator, false));
    // In Chinese, as the window's logs name the replies.
    const QStringList port{QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("--port"),
                           sim.path};
    for (const QStringList& step : before) {
        const CliResult done = runCli(port + options + step);
        // A failing setup step names itself and the tool's stderr, rather than letting the checked
        // command fail later for no clear reason.
        QVERIFY2(done.exitCode == 0, qPrintable(step.join(u' ') + u':' + done.err));
    }
    const CliResult result = runCli(port + options + command);
    QVERIFY2(result.out.startsWith(out), qPrintable(result.out));
    if (!out.isEmpty()) {
        // When text is expected, it must be the only line printed.
        QCOMPARE(lines(result.out).size(), 1);
    }
    // An empty "err" is contained in any text, so it places no demand on stderr.
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
    QCOMPARE(result.exitCode, exitCode);
}

// Nobody answers on this line: the far side sees exactly the request, the tool gives up
// after its timeout (a broadcast expects no reply).
void TstCli::requestOnTheLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("wire");
    // "wire" holds the exact bytes the far side must read, compared as hex so that a mismatch
    // prints readable bytes.
    QTest::addColumn<int>("exitCode");

    QTest::newRow("handshake RTU") << QStringList{QStringLiteral("handshake")}
                                   << withReferenceCrc(QByteArray::fromHex("012000")) << 1;
    QTest::newRow("handshake ASC")
        << QStringList{QStringLiteral("--asc"), QStringLiteral("handshake")}
        << QByteArray(":012000DF\r\n") << 1;
    QTest::newRow("negative 32-bit value, address in hex")
        << QStringList{QStringLiteral("-a"), QStringLiteral("1a"), QStringLiteral("move-relative"),
                       QStringLiteral("-10000")}
        << withReferenceCrc(QByteArray::fromHex("1A3104FFFFD8F0")) << 1;
    QTest::newRow("value rounded ties to even")
        << QStringList{QStringLiteral("set-start-speed"), QStringLiteral("2.5")}
        << withReferenceCrc(QByteArray::fromHex("01250400000002")) << 1;
    QTest::newRow("direction and 24-bit amount")
        << QStringList{QStringLiteral("move-relative-direction"), QStringLiteral("1"),
                       QStringLiteral("500")}
        << withReferenceCrc(QByteArray::fromHex("0132040100 01F4")) << 1;
    QTest::newRow("line speed by its rate")
        << QStringList{QStringLiteral("set-baud-rate"), QStringLiteral("19200")}
        << withReferenceCrc(QByteArray::fromHex("01240108")) << 1;
    QTest::newRow("IO command with its stored request")
        << QStringList{QStringLiteral("store-io-command"), QStringLiteral("3"),
                       QStringLiteral("3C"), QStringLiteral("00")}
        << withReferenceCrc(QByteArray::fromHex("014003033C00")) << 1;
    QTest::newRow("PLC read of a query")
        << QStringList{QStringLiteral("--plc"), QStringLiteral("100"),
                       QStringLiteral("query-start-speed")}
        << withReferenceCrc(QByteArray::fromHex("0103008A0002")) << 1;
    QTest::newRow("PLC write of a setting")
        << QStringList{QStringLiteral("--plc"), QStringLiteral("0"),
                       QStringLiteral("set-start-speed"), QStringLiteral("1000")}
        << withReferenceCrc(QByteArray::fromHex("01100025000204000003E8")) << 1;
    // Each command's own rules, as the window's buttons follow them.
    QTest::newRow("register base goes unmapped under PLC")
        << QStringList{QStringLiteral("--plc"), QStringLiteral("100"),
                       QStringLiteral("set-register-base"), QStringLiteral("100")}
        << withReferenceCrc(QByteArray::fromHex("013F0400000064")) << 1;
    QTest::newRow("CAN send is RTU under ASC")
        << QStringList{QStringLiteral("--asc"), QStringLiteral("can-send"), QStringLiteral("11")}
        << withReferenceCrc(QByteArray::fromHex("014C0111")) << 1;
    QTest::newRow("option command is a register read under PLC")
        << QStringList{QStringLiteral("--plc"), QStringLiteral("0"), QStringLiteral("pad-replies"),
                       QStringLiteral("1")}
        << withReferenceCrc(QByteArray::fromHex("010300490000")) << 1;
    QTest::newRow("broadcast expects no reply")
        << QStringList{QStringLiteral("-a"), QStringLiteral("0"), QStringLiteral("stop-now")}
        << withReferenceCrc(QByteArray::fromHex("003C00")) << 0;
}

void TstCli::requestOnTheLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, wire);
    QFETCH(int, exitCode);

    // The tool opens the slave side; the test reads what arrives on the master side.
    PtyPair pty;
    QVERIFY(pty.isValid());
    QProcess process;
    // The short 300 ms timeout keeps the rows that expect silence quick.
    startCli(process, QStringList{QStringLiteral("--port"), pty.slavePath(), QStringLiteral("-t"),
                                  QStringLiteral("300")} +
                          arguments);
    // Reads exactly as many bytes as expected, waiting up to 10 s for them.
    QCOMPARE(pty.read(wire.size(), 10000).toHex(' '), wire.toHex(' '));
    const CliResult result = finishCli(process);
    QCOMPARE(result.exitCode, exitCode);
    // Neither silence nor a broadcast prints anything on stdout.
    QVERIFY(result.out.isEmpty());
    // Nothing may follow the frame, neither a repeat nor a second request, within 100 ms after the
    // tool ends.
    QCOMPARE(pty.drain(100), QByteArray());
}

// A value that does not fit is refused with its name and range, and nothing reaches the line.
void TstCli::refusedBeforeSending_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("32-bit value too large")
        << QStringList{QStringLiteral("set-start-speed"), QStringLiteral("3000000000")}
        << QStringLiteral("VALUE must be a number from -2147483648 to 2147483647 pulses/s");
    QTest::newRow("unreadable number")
        << QStringList{QStringLiteral("move-relative"), QStringLiteral("10k")}
        << QStringLiteral("VALUE must be a number");
    QTest::newRow("register base beyond its range")
        << QStringList{QStringLiteral("set-register-base"), QStringLiteral("65504")}
        << QStringLiteral("from 0 to 65503");
    QTest::newRow("24-bit amount too large")
        << QStringList{QStringLiteral("move-relative-direction"), QStringLiteral("0"),
                       QStringLiteral("16777216")}
        << QStringLiteral("AMOUNT must be a number from 0 to 16777215 pulses");
    QTest::newRow("direction other than 0 or 1")
        << QStringList{QStringLiteral("move-relative-direction"), QStringLiteral("2"),
                       QStringLiteral("5")}
        << QStringLiteral("DIRECTION must be a number from 0 to 1");
    QTest::newRow("hex byte too large")
        << QStringList{QStringLiteral("set-address"), QStringLiteral("100")}
        << QStringLiteral("HEX must be a byte in hex, 00..FF");
    QTest::newRow("flag") << QStringList{QStringLiteral("pad-replies"), QStringLiteral("2")}
                          << QStringLiteral("FLAG must be a number from 0 to 1");
    QTest::newRow("line speed not in the table")
        << QStringList{QStringLiteral("set-baud-rate"), QStringLiteral("115200")}
        << QStringLiteral("BAUD must be one of 2400|4800");
    QTest::newRow("line speed beyond any number")
        << QStringList{QStringLiteral("set-baud-rate"), QStringLiteral("1e400")}
        << QStringLiteral("BAUD must be one of 2400|4800");
    QTest::newRow("write asked of a query")
        << QStringList{QStringLiteral("--plc"), QStringLiteral("0"), QStringLiteral("--write"),
                       QStringLiteral("query-start-speed")}
        << QStringLiteral("query-start-speed is always a register read under --plc");
    QTest::newRow("CAN send of six bytes")
        << QStringList{QStringLiteral("can-send"), QStringLiteral("010203040506")}
        << QStringLiteral("HEX must be at most 5 bytes");
    QTest::newRow("argument missing") << QStringList{QStringLiteral("set-max-speed")}
                                      << QStringLiteral("set-max-speed takes VALUE");
    QTest::newRow("argument too many")
        << QStringList{QStringLiteral("handshake"), QStringLiteral("1")}
        << QStringLiteral("handshake takes no arguments");
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("jump")} << QStringLiteral("unknown command 'jump'");
    QTest::newRow("device address too large")
        << QStringList{QStringLiteral("-a"), QStringLiteral("100"), QStringLiteral("handshake")}
        << QStringLiteral("--address must be a byte in hex");
    QTest::newRow("read without PLC mode")
        << QStringList{QStringLiteral("--read"), QStringLiteral("query-start-speed")}
        << QStringLiteral("--read and --write apply to --plc");
    QTest::newRow("register base out of range")
        << QStringList{QStringLiteral("--plc"), QStringLiteral("70000"),
                       QStringLiteral("handshake")}
        << QStringLiteral("--plc BASE must be a register base 0..65503");
}

void TstCli::refusedBeforeSending() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    PtyPair pty;
    QVERIFY(pty.isValid());
    const CliResult result =
        runCli(QStringList{QStringLiteral("--port"), pty.slavePath()} + arguments);
    // Exit code 3 marks a refusal, apart from 1 for silence, 2 for a failure reply and 4 for a
    // line that cannot be opened or is lost.
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // The checks run before the port is written: within 100 ms the far side has received nothing.
    QCOMPARE(pty.drain(100), QByteArray());
}

void TstCli::portCannotBeOpened_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");

    QTest::newRow("path") << QStringLiteral("/nonexistent/tty")
                          << QStringLiteral("无法打开串口 /nonexistent/tty：设备不存在。");
    // The message names the COM number and, in brackets, the path it resolves to.
    QTest::newRow("COM number") << QStringLiteral("COM9")
                                << QStringLiteral("无法打开串口 COM9（/nonexistent/com9）："
                                                  "设备不存在。");
}

void TstCli::portCannotBeOpened() {
    QFETCH(QString, port);
    QFETCH(QString, message);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable maps COM9 onto a path that cannot exist, so the row fails the same way on every
    // machine.
    environment.insert(QStringLiteral("TORVANE_COM9"), QStringLiteral("/nonexistent/com9"));
    process.setProcessEnvironment(environment);
    startCli(process, {QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("--port"),
                       port, QStringLiteral("handshake")});
    const CliResult result = finishCli(process);
    // Exit code 4, the same code used when the line is lost while waiting.
    QCOMPARE(result.exitCode, 4);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
}

// An adapter pulled while the tool waits: it says so and ends at once, not at its timeout.
void TstCli::lineHungUpWhileWaiting() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    pty.releaseSlave();
    // The tool must not inherit the master, or closing it here would hang nothing up.
    QCOMPARE(::fcntl(pty.masterFd(), F_SETFD, FD_CLOEXEC), 0);
    QProcess process;
    startCli(process, {QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("--port"),
                       pty.slavePath(), QStringLiteral("-t"), QStringLiteral("600000"),
                       QStringLiteral("handshake")});
    // Once the first bytes of the request have arrived, the tool is surely waiting for its reply
    // when the master is closed.
    QCOMPARE(pty.read(5, 10000).size(), 5);
    pty.closeMaster();
    const CliResult result = finishCli(process);
    QCOMPARE(result.exitCode, 4);
    // The message text must say the line was disconnected.
    QVERIFY2(result.err.contains(QStringLiteral("已断开")), qPrintable(result.err));
}

void TstCli::jsonAndFrames() {
    SimulatorProcess sim;
    QVERIFY(sim.start({}, false));
    // -v copies each frame to stderr, while --json keeps stdout to a single object.
    const CliResult result =
        runCli({QStringLiteral("--port"), sim.path, QStringLiteral("--json"), QStringLiteral("-v"),
                QStringLiteral("--lang"), QStringLiteral("zh"),
                QStringLiteral("query-absolute-position")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(lines(result.out).size(), 1);
    const QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8()).object();
    QCOMPARE(json.value(QStringLiteral("address")).toInt(), 1);
    QCOMPARE(json.value(QStringLiteral("code")).toString(), QStringLiteral("0x37"));
    // The fields scripts read: the same set, names and values in every language.
    QStringList keys = json.keys();
    keys.sort();
    QCOMPARE(keys,
             (QStringList{"address", "code", "command", "line", "ms", "raw", "unit", "value"}));
    QCOMPARE(json.value(QStringLiteral("command")).toString(),
             QStringLiteral("query-absolute-position"));
    QCOMPARE(json.value(QStringLiteral("line")).toString(),
             QStringLiteral("查询运动绝对位置: 0 pulses"));
    // The default of -1 makes a missing value fail, instead of a default of 0 matching.
    QCOMPARE(json.value(QStringLiteral("value")).toInteger(-1), 0);
    QCOMPARE(json.value(QStringLiteral("unit")).toString(), QStringLiteral("pulses"));
    const QByteArray reply = withReferenceCrc(QByteArray::fromHex("01370400000000"));
    // "raw" is uppercase hex, unlike the lowercase form used by frameText.
    QCOMPARE(json.value(QStringLiteral("raw")).toString(),
             QString::fromLatin1(reply.toHex(' ').toUpper()));
    // Only a positive time is required, since the actual duration varies from run to run.
    QVERIFY(json.value(QStringLiteral("ms")).toDouble() > 0);

    const QByteArray request = withReferenceCrc(QByteArray::fromHex("013700"));
    // Exactly two stderr lines: "> " before the request sent and "< " before the reply read.
    QCOMPARE(lines(result.err),
             (QStringList{QStringLiteral("> ") + QString::fromLatin1(request.toHex(' ').toUpper()),
                          QStringLiteral("< ") + QString::fromLatin1(reply.toHex(' ').toUpper())}));
}

// Silence is an object too, so a script reading objects learns of it.
void TstCli::jsonTimeout() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    QProcess process;
    startCli(process,
             {QStringLiteral("--port"), pty.slavePath(), QStringLiteral("--json"),
              QStringLiteral("-t"), QStringLiteral("200"), QStringLiteral("query-start-speed")});
    const CliResult result = finishCli(process);
    // Silence still exits with 1, yet stdout carries one object with "error" set to "timeout".
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(lines(result.out).size(), 1);
    const QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8()).object();
    QCOMPARE(json.value(QStringLiteral("error")).toString(), QStringLiteral("timeout"));
    QCOMPARE(json.value(QStringLiteral("command")).toString(), QStringLiteral("query-start-speed"));
    // With no -a given, the request goes to address 1.
    QCOMPARE(json.value(QStringLiteral("address")).toInt(), 1);
}

// The person's texts follow the locale like the window (Chinese for a Chinese one), or --lang.
void TstCli::language_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QStringList setSpeed{QStringLiteral("set-start-speed"), QStringLiteral("1000")};
    QTest::newRow("Chinese locale") << "zh_CN.UTF-8" << setSpeed
                                    << QStringLiteral("设置运动初速度: 1000 pulses/s") << QString();
    QTest::newRow("C locale") << "C" << setSpeed << QStringLiteral("Set start speed: 1000 pulses/s")
                              << QString();
    // A German locale has no texts of its own, so the tool speaks English.
    QTest::newRow("German locale") << "de_DE.UTF-8" << QStringList{"query-status"}
                                   << QStringLiteral("Query motion state: stopped left=0 zero=1 "
                                                     "right=0")
                                   << QString();
    // --lang overrides the locale in either direction, as this row and the next show.
    QTest::newRow("forced English") << "zh_CN.UTF-8" << QStringList{"--lang", "en", "handshake"}
                                    << QStringLiteral("Handshake request:") << QString();
    QTest::newRow("forced Chinese") << "C" << QStringList{"--lang", "zh", "handshake"}
                                    << QStringLiteral("请求握手命令:") << QString();
    QTest::newRow("usage error in Chinese")
        << "zh_CN.UTF-8" << QStringList{"set-start-speed", "fast"} << QString()
        << QStringLiteral("VALUE 须为 -2147483648 到 2147483647 pulses/s 之间的数");
    QTest::newRow("failure in English") << "C" << QStringList{"set-start-speed", "2000000"}
                                        << QStringLiteral("failure reply to set-start-speed: "
                                                          "error 0x04 (parameter out of range)")
                                        << QString();
    QTest::newRow("unknown language")
        << "C" << QStringList{"--lang", "fr", "handshake"} << QString()
        << QStringLiteral("--lang must be zh or en, not 'fr'");
}

void TstCli::language() {
    QFETCH(QString, locale);
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);

    SimulatorProcess sim;
    QVERIFY(sim.start({}, false));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These two are removed so that only LC_ALL decides the language the tool picks.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    process.setProcessEnvironment(environment);
    startCli(process, QStringList{QStringLiteral("--port"), sim.path} + arguments);
    const CliResult result = finishCli(process);
    // The exit code is not checked here; the rows only fix which language the texts are in.
    QVERIFY2(result.out.startsWith(out), qPrintable(result.out));
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
}

// A command file as the window saves it, run with its delays: one line per reply.
void TstCli::commandFile_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<int>("exitCode");

    // Frames are stored in the hex-with-spaces form, as a saved command file holds them.
    const QString handshake =
        QString::fromLatin1(withReferenceCrc(QByteArray::fromHex("012000")).toHex(' '));
    const QString setSpeed =
        QString::fromLatin1(withReferenceCrc(QByteArray::fromHex("012504000004D2")).toHex(' '));
    const QString querySpeed =
        QString::fromLatin1(withReferenceCrc(QByteArray::fromHex("012600")).toHex(' '));
    const QString tooFast =
        QString::fromLatin1(withReferenceCrc(QByteArray::fromHex("012504001E8480")).toHex(' '));
    const QString ascQuery =
        QString::fromLatin1(asReferenceAsc(QByteArray::fromHex("012600")).toHex(' '));

    QTest::newRow("two passes with delays")
        << QStringList{handshake,  QStringLiteral("Delay:50"), setSpeed, QStringLiteral("Delay:50"),
                       querySpeed, QStringLiteral("Delay:50")}
        << QStringList{QStringLiteral("--loop"), QStringLiteral("2")}
        << QStringList{QStringLiteral("请求握手命令:"),
                       QStringLiteral("设置运动初速度:"),
                       QStringLiteral("查询运动初速度: 1234 pulses/s"),
                       QStringLiteral("请求握手命令:"),
                       QStringLiteral("设置运动初速度:"),
                       QStringLiteral("查询运动初速度: 1234 pulses/s")}
        << 0;
    QTest::newRow("ASC entry, default gap")
        << QStringList{ascQuery} << QStringList{QStringLiteral("--gap"), QStringLiteral("20")}
        << QStringList{QStringLiteral("查询运动初速度: 500 pulses/s")} << 0;
    QTest::newRow("a refusal fails the run")
        << QStringList{tooFast, QStringLiteral("Delay:50"), handshake} << QStringList()
        << QStringList{QStringLiteral("set-start-speed 的失败应答：错误 0x04（参数超出范围）"),
                       QStringLiteral("请求握手命令:")}
        << 2;
    QTest::newRow("a jump back to the start ends a pass")
        << QStringList{handshake, QStringLiteral("GoIdx:0"), querySpeed}
        << QStringList{QStringLiteral("--loop"), QStringLiteral("3"), QStringLiteral("--gap"),
                       QStringLiteral("20")}
        << QStringList{QStringLiteral("请求握手命令:"), QStringLiteral("请求握手命令:"),
                       QStringLiteral("请求握手命令:")}
        << 0;
    QTest::newRow("a jump outside the list")
        << QStringList{handshake, QStringLiteral("GoIdx:-3")}
        << QStringList{QStringLiteral("--gap"), QStringLiteral("20")}
        << QStringList{QStringLiteral("请求握手命令:")} << 0;
    QTest::newRow("empty lines are stepped over")
        << QStringList{QString(), handshake, QString()}
        << QStringList{QStringLiteral("--gap"), QStringLiteral("20")}
        << QStringList{QStringLiteral("请求握手命令:")} << 0;
}

void TstCli::commandFile() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, options);
    QFETCH(QStringList, out);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The list is written the same way writeList writes it, but without checking how many bytes
    // went out.
    file.write(entries.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    file.close();

    SimulatorProcess sim;
    QVERIFY(sim.start({}, false));
    const CliResult result =
        runCli(QStringList{QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("--port"),
                           sim.path, QStringLiteral("--run"), path} +
               options);
    // The whole list of lines must match, not prefixes, so no extra or missing reply line passes.
    QCOMPARE(lines(result.out), out);
    QCOMPARE(result.exitCode, exitCode);
}

// One file with an expectation after most requests, run twice against the simulator, with and
// without faults; the JUnit file read back by a JUnit consumer.
void TstCli::expectations_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("the simulator meets every expectation") << QStringList{} << QStringList{} << 0;
    // Entries are numbered by file line from 1, so the requests are entries 1, 3, 5, 7 and 9, and
    // the Expect lines are not cases.
    QTest::newRow("a wrong start speed fails its entry in each pass")
        << QStringList{"--fault", "query_start_speed=+5"}
        << QStringList{"entry 1, loop 1", "entry 1, loop 2"} << 2;
    QTest::newRow("a position outside the range")
        << QStringList{"--fault", "query_absolute_position=11"}
        << QStringList{"entry 3, loop 1", "entry 3, loop 2"} << 2;
    QTest::newRow("a missing reply, with and without an expectation")
        << QStringList{"--fault", "drop:query_absolute_position", "--fault", "drop:query_speed"}
        << QStringList{"entry 3, loop 1", "entry 9, loop 1", "entry 3, loop 2", "entry 9, loop 2"}
        << 2;
}

void TstCli::expectations() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, failing);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    const QString report = dir.filePath(QStringLiteral("report.xml"));
    // Each request is followed by its expectation, except the last request, which has none.
    QVERIFY(writeList(list, {frameText("012600"), "Expect:query_start_speed=500",
                             frameText("013700"), "Expect:query_absolute_position in -10..10",
                             frameText("012000"), "Expect:ok",
                             // A stop to everyone: no driver answers it.
                             frameText("003D00"), "Expect:timeout", frameText("013600")}));
    SimulatorProcess sim;
    QVERIFY(sim.start(simulator, false));
    const CliResult result = runCli({"--lang", "zh", "--port", sim.path, "--run", list, "--loop",
                                     "2", "--gap", "20", "--timeout", "300", "--junit", report});
    QCOMPARE(result.exitCode, exitCode);

    QStringList expected;
    // Ten cases, ordered by pass first and then by entry, as the JUnit file must list them.
    for (int loop = 1; loop <= 2; ++loop) {
        for (const int entry : {1, 3, 5, 7, 9}) {
            const QString name = QStringLiteral("entry %1, loop %2").arg(entry).arg(loop);
            expected << name + (failing.contains(name) ? u" fail"_qs : u" pass"_qs);
        }
    }
    QCOMPARE(junitCases(report), expected);
    // Each unmet expectation is also said where a person reads it.
    for (const QString& name : failing) {
        // "entry 3, loop 1" splits into "entry", "3,", "loop" and "1". chopped(1) drops the comma,
        // giving "第 3 条（第 1 轮）".
        const QStringList parts = name.split(u' ');
        const QString said =
            QStringLiteral("第 %1 条（第 %2 轮）").arg(parts[1].chopped(1), parts[3]);
        // Entry 9 has no expectation, so its failure must not be reported in this sentence; every
        // other failing case must be.
        QVERIFY2(result.err.contains(said) == (parts[1] != u"9,"), qPrintable(result.err));
    }
}

// Replies that come after the next request went out still answer their own request, and a
// request nobody answers does not take another's reply.
void TstCli::repliesFindTheirRequests_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("replies");
    QTest::addColumn<int>("timeouts");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("1000 entries 1 ms apart, each reply 3 ms late")
        << QStringList{"--reply-delay", "3"} << QStringList(1000, frameText("012600"))
        << QStringList{"--gap", "1", "--timeout", "20000"} << 1000 << 0 << 0;
    // At 9600 baud a request takes 5 ms of line: entries wait for the line as the window's do,
    // so none waits long for its reply behind a pile of earlier requests.
    QTest::newRow("200 entries faster than the line")
        << QStringList{} << QStringList(200, frameText("012600"))
        << QStringList{"--gap", "1", "--timeout", "400"} << 200 << 0 << 0;
    QTest::newRow("an absent driver between two present")
        << QStringList{"--reply-delay", "5"}
        << QStringList{frameText("012600"), frameText("032600"), frameText("012800")}
        << QStringList{"--gap", "1", "--timeout", "500"} << 2 << 1 << 1;
    // Nothing answers an entry whose checksum is wrong, and it takes no other entry's reply.
    QTest::newRow("wrong checksum before a request")
        << QStringList{"--reply-delay", "5"}
        << QStringList{"05 26 00 00 00", "Expect:timeout", frameText("012600"), "Expect:ok"}
        << QStringList{"--gap", "1", "--timeout", "1000"} << 1 << 0 << 0;
    QTest::newRow("same address, another command first")
        << QStringList{"--reply-delay", "5", "--fault", "drop:query_start_speed"}
        << QStringList{frameText("012600"), frameText("012800")}
        << QStringList{"--gap", "1", "--timeout", "500"} << 1 << 1 << 1;
}

void TstCli::repliesFindTheirRequests() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, options);
    QFETCH(int, replies);
    QFETCH(int, timeouts);
    QFETCH(int, exitCode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    QVERIFY(writeList(list, entries));
    SimulatorProcess sim;
    QVERIFY(sim.start(simulator, false));
    const CliResult result =
        runCli(QStringList{"--lang", "zh", "--port", sim.path, "--run", list} + options);
    // Each reply prints one stdout line, so the line count is the number of replies.
    QCOMPARE(lines(result.out).size(), replies);
    // Each unmet wait reports "没有应答" once on stderr.
    QCOMPARE(result.err.count(QStringLiteral("没有应答")), timeouts);
    QCOMPARE(result.exitCode, exitCode);
}

// Runs every test slot under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
