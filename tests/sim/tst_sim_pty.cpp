// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatorProcess.h"
#include "WireFrames.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <pty.h>

using namespace torvane;

// The simulator executable over a real pseudo-terminal, bytes checked on the far side.
namespace {

using Frames = QList<QByteArray>;

// Adds up the byte counts of the frames, so a test can wait for exactly the combined length of all
// expected replies; an empty list gives 0 and an empty frame adds nothing. For example, frames of
// 5 and 11 bytes give 16.
qsizetype totalSize(const Frames& frames) {
    qsizetype size = 0;
    for (const QByteArray& frame : frames) {
        size += frame.size();
    }
    return size;
}

} // namespace

// Each slot starts its own simulator process, or runs the executable itself, so no simulator state
// carries over from one test to the next.
class TestSimPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversations_data();
    void conversations();
    void requestArrivingInPieces();
    void garbageIsFlushedBySilence();
    void moveRunsInRealTime();
    void faultInjection_data();
    void faultInjection();
    void splitAndDelayedReplies();
    void driversHearOnlyTheirOwnSpeed();
    void consoleLines();
    void serialDeviceSide();
    void linkFollowsTheLifetime_data();
    void linkFollowsTheLifetime();
    void standardInputEnd();
    void commandLine_data();
    void commandLine();
};

// Requests written one after another; the replies must come back in order.
void TestSimPty::conversations_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Frames>("requests");
    QTest::addColumn<Frames>("replies");
    QTest::newRow("rtu and asc handshakes")
        << QStringList() << Frames{hex("01200039C0"), QByteArray(":012000DF\r\n")}
        << Frames{hex("01200039C0"), QByteArray(":012000DF\r\n")};
    QTest::newRow("two requests in one write")
        << QStringList() << Frames{rtu("012600") + asc("012300")}
        << Frames{rtu("012604000001F4"), asc("01230106")};
    // The number of replies follows what the simulator answers, not the number of requests: here
    // three requests yield two replies, and the request to address 3, which is not in --addresses,
    // gets none.
    QTest::newRow("several drivers, one absent")
        << QStringList{QStringLiteral("--addresses"), QStringLiteral("1,2,5")}
        << Frames{rtu("032000"), rtu("052000"), rtu("002100")}
        << Frames{rtu("052000"), rtu("012100")};
    // In hex, address 58 is 0x3A, the same byte as the ':' that starts each ASC line in the first
    // row, so RTU frames to this driver begin with that byte.
    QTest::newRow("driver at address 58, RTU and ASC")
        << QStringList{QStringLiteral("--addresses"), QStringLiteral("58,1")}
        << Frames{hex("3A2000480D"), rtu("3A25040000000A"), rtu("3A2600"), asc("3A2600")}
        << Frames{hex("3A2000480D"), rtu("3A2500"), rtu("3A26040000000A"), asc("3A26040000000A")};
    QTest::newRow("failure replies")
        << QStringList()
        << Frames{hex("01200039C1"), rtu("016300"), rtu("0125020064"), rtu("01240103")}
        << Frames{rtu("01A00102"), rtu("01E30103"), rtu("01A50101"), rtu("01A40104")};
    QTest::newRow("PLC read and write at a register base")
        << QStringList()
        << Frames{rtu("013F04000003E8"), hex("0110040D00020400000064011D"), rtu("0103040E0002")}
        << Frames{rtu("013F00"), rtu("0110040D0002"), rtu("01030400000064")};
    QTest::newRow("inputs from the command line")
        << QStringList{QStringLiteral("--inputs"), QStringLiteral("10011")} << Frames{rtu("014200")}
        << Frames{rtu("0142050000010100")};
}

// Every request is written before anything is read. The test then reads exactly the combined reply
// length and checks 100 ms of silence after it, so a missing, extra or duplicated reply fails.
void TestSimPty::conversations() {
    QFETCH(QStringList, arguments);
    QFETCH(Frames, requests);
    QFETCH(Frames, replies);
    SimulatorProcess sim;
    QVERIFY(sim.start(arguments));
    for (const QByteArray& request : requests) {
        sim.send(request);
    }
    // join() with no separator concatenates the frames in order, which is the byte stream expected
    // on the line.
    const QByteArray expected = replies.join();
    QCOMPARE(sim.receive(totalSize(replies)), expected);
    QCOMPARE(sim.receiveWithin(100), QByteArray());
}

void TestSimPty::requestArrivingInPieces() {
    SimulatorProcess sim;
    // A 400 ms frame gap is far longer than the 100 ms pauses below, so the halves of a split
    // request must be joined into one request rather than taken as two.
    QVERIFY(sim.start({QStringLiteral("--frame-gap"), QStringLiteral("400")}));
    const QByteArray request = rtu("01250400000064");
    sim.send(request.first(4));
    // The first four bytes alone must not be answered.
    QCOMPARE(sim.receiveWithin(100), QByteArray());
    sim.send(request.sliced(4));
    QCOMPARE(sim.receive(5), rtu("012500"));
    const QByteArray line = asc("012600");
    // The ASC line is cut after its first five characters and must likewise wait for the rest.
    sim.send(line.first(5));
    QCOMPARE(sim.receiveWithin(100), QByteArray());
    sim.send(line.sliced(5));
    // The expected length follows the ASC layout seen in the first row, where three bytes give
    // ":012000DF\r\n", that is 1 + 6 + 2 + 2 = 11 characters; seven bytes give 1 + 14 + 2 + 2 =
    // 19.
    QCOMPARE(sim.receive(19), asc("012604000000"
                                  "64"));
}

void TestSimPty::garbageIsFlushedBySilence() {
    SimulatorProcess sim;
    QVERIFY(sim.start({}));
    // Garbage that looks like the start of a long request to address 1.
    sim.send(hex("01FF40"));
    // Once the line falls silent, the partial bytes are answered with a six-byte reply rather than
    // left in the buffer, so the next valid request is answered normally.
    QCOMPARE(sim.receive(6), rtu("01FF0102"));
    sim.send(rtu("012000"));
    QCOMPARE(sim.receive(5), rtu("012000"));
}

void TestSimPty::moveRunsInRealTime() {
    SimulatorProcess sim;
    QVERIFY(sim.start({}));
    // 2000 pulses with the factory ramps take about 0.3 s.
    QCOMPARE(sim.exchange(rtu("013104000007D0"), 5), rtu("013100"));
    // The fourth reply byte is checked right after the move starts, while the 0.3 s move is still
    // running.
    QCOMPARE(sim.exchange(rtu("013B00"), 9).mid(3, 1), hex("01"));
    // QTRY_COMPARE re-evaluates the exchange until it matches or 5000 ms pass, so every retry
    // sends a fresh status query.
    QTRY_COMPARE_WITH_TIMEOUT(sim.exchange(rtu("013B00"), 9), rtu("013B0400010101"), 5000);
    // 0x7D0 is the 2000 pulses that were requested, so the final position shows the whole move was
    // carried out.
    QCOMPARE(sim.exchange(rtu("013700"), 9), rtu("013704000007D0"));
}

void TestSimPty::faultInjection_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Frames>("replies");
    const QByteArray reply = rtu("012000");
    QByteArray corrupted = reply;
    // The expected corruption inverts bytes 3 and 4, the last two of the five-byte reply.
    corrupted[3] = char(~quint8(corrupted[3]));
    corrupted[4] = char(~quint8(corrupted[4]));
    // Each row lists the outcome for four successive identical requests: with a count of 2 the
    // second and fourth replies are altered, and with a drop count of 3 the third reply is
    // missing.
    QTest::newRow("every second reply corrupted")
        << QStringList{QStringLiteral("--corrupt-every"), QStringLiteral("2")}
        << Frames{reply, corrupted, reply, corrupted};
    QTest::newRow("every third reply dropped")
        << QStringList{QStringLiteral("--drop-every"), QStringLiteral("3")}
        << Frames{reply, reply, QByteArray(), reply};
    QTest::newRow("extra bytes after each reply")
        << QStringList{QStringLiteral("--extra-bytes"), QStringLiteral("00FF")}
        << Frames{reply + hex("00FF"), reply + hex("00FF"), reply + hex("00FF"),
                  reply + hex("00FF")};
}

void TestSimPty::faultInjection() {
    QFETCH(QStringList, arguments);
    QFETCH(Frames, replies);
    SimulatorProcess sim;
    QVERIFY(sim.start(arguments));
    for (const QByteArray& expected : replies) {
        sim.send(rtu("012000"));
        // An empty expected frame stands for a dropped reply and is checked as 200 ms of silence,
        // since there is no byte count to wait for.
        QCOMPARE(expected.isEmpty() ? sim.receiveWithin(200) : sim.receive(expected.size()),
                 expected);
    }
}

void TestSimPty::splitAndDelayedReplies() {
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--reply-delay"), QStringLiteral("300"),
                       QStringLiteral("--split-reply"), QStringLiteral("4:300")}));
    sim.send(rtu("012600"));
    // The 300 ms reply delay means nothing may arrive within the first 150 ms.
    QCOMPARE(sim.receiveWithin(150), QByteArray());
    const QByteArray reply = rtu("012604000001F4");
    QCOMPARE(sim.receive(4), reply.first(4));
    // "4:300" sends the first four bytes and then pauses 300 ms, so this 150 ms window falls
    // inside the pause.
    QCOMPARE(sim.receiveWithin(150), QByteArray());
    QCOMPARE(sim.receive(reply.size() - 4), reply.sliced(4));
}

// 2 hears any speed, 5 only 19200, 9 only 9600 and takes 150 ms to answer.
void TestSimPty::driversHearOnlyTheirOwnSpeed() {
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--addresses"), QStringLiteral("2,5,9"),
                       QStringLiteral("--drive-baud"), QStringLiteral("5:19200,9:9600"),
                       QStringLiteral("--reply-delay-ms"), QStringLiteral("9:150")}));
    QVERIFY(sim.setSpeed(B9600));
    QCOMPARE(sim.exchange(rtu("022000"), 5), rtu("022000"));
    sim.send(rtu("052000"));
    // At 9600 baud, driver 5, which hears only 19200, stays silent for 200 ms.
    QCOMPARE(sim.receiveWithin(200), QByteArray());
    sim.send(rtu("092000"));
    // Driver 9 hears 9600 but takes 150 ms to answer, so the first 100 ms are silent and the reply
    // follows.
    QCOMPARE(sim.receiveWithin(100), QByteArray());
    QCOMPARE(sim.receive(5), rtu("092000"));
    QCOMPARE(sim.exchange(rtu("092300"), 6), rtu("09230106"));
    QVERIFY(sim.setSpeed(B19200));
    QCOMPARE(sim.exchange(rtu("052300"), 6), rtu("05230108"));
    sim.send(rtu("092000"));
    // 300 ms is twice driver 9's delay, so this silence cannot be the delay alone: at 19200 it
    // does not hear the request.
    QCOMPARE(sim.receiveWithin(300), QByteArray());
    QCOMPARE(sim.exchange(rtu("022000"), 5), rtu("022000"));
}

void TestSimPty::consoleLines() {
    SimulatorProcess sim;
    QVERIFY(sim.start(
        {QStringLiteral("--verbose"), QStringLiteral("--addresses"), QStringLiteral("1,2")}));
    // IN3 and IN1 active on driver 2, where input number 5 holds a handshake.
    QCOMPARE(sim.exchange(rtu("024003052000"), 5), rtu("024000"));
    // Output is collected across commands because QTRY_VERIFY re-runs its expression and each
    // attempt appends whatever was newly read.
    QByteArray out;
    QByteArray err;
    sim.process.write("inputs 00101 2\n");
    QTRY_VERIFY((out += sim.process.readAllStandardOutput()).contains("ran 20 00: done"));
    QCOMPARE(sim.exchange(rtu("024200"), 10), rtu("0242050001000101"));
    QCOMPARE(sim.exchange(rtu("014200"), 10), rtu("0142050101010101"));
    sim.process.write("state\n");
    QTRY_VERIFY((out += sim.process.readAllStandardOutput()).contains("5=20 00"));
    // This text is looked for in all output collected so far, and can come from either the
    // "inputs" or the "state" command.
    QVERIFY(out.contains("inputs IN5..IN1 00101"));
    sim.process.write("inputs 2\n");
    // "inputs" given only an address and no bit string makes the simulator print its usage.
    QTRY_VERIFY((out += sim.process.readAllStandardOutput()).contains("usage"));
    // With --verbose the simulator logs each request and reply on stderr in the form "request ->
    // reply".
    QTRY_VERIFY((err += sim.process.readAllStandardError()).contains("01 42 00 10 A0 -> 01 42 05"));
}

// QSerialPort on a pseudo-terminal that the test made: 8N1 at the given speed, and the new
// speed of 0x24 set once the reply has gone out at the old one.
void TestSimPty::serialDeviceSide() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // The slave side is made raw so the bytes pass through the terminal layer unchanged.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    // Reads the output speed currently set on the slave side, which is where the simulator's speed
    // changes show up.
    const auto speed = [slave] {
        termios settings{};
        ::tcgetattr(slave, &settings);
        return ::cfgetospeed(&settings);
    };
    SimulatorProcess sim;
    sim.useLine(master);
    QVERIFY(sim.start({QStringLiteral("--device"), QString::fromLatin1(name),
                       QStringLiteral("--baud"), QStringLiteral("19200")},
                      false));
    // On a device it did not create, the simulator reports the name it was given as its path.
    QCOMPARE(sim.path, QString::fromLatin1(name));
    QCOMPARE(sim.exchange(rtu("012300"), 6), rtu("01230108"));
    QCOMPARE(speed(), speed_t(B19200));
    termios settings{};
    ::tcgetattr(slave, &settings);
    // With the size, parity and stop-bit fields masked, only CS8 may remain: 8 data bits, no
    // parity, one stop bit.
    QCOMPARE(settings.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(sim.exchange(rtu("01240109"), 5), rtu("012400"));
    // The new speed is applied only after the reply has gone out, so the test polls for it instead
    // of checking at once.
    QTRY_COMPARE(speed(), speed_t(B38400));
    QCOMPARE(sim.exchange(rtu("012300"), 6), rtu("01230109"));
    ::close(slave);
}

void TestSimPty::linkFollowsTheLifetime_data() {
    // A signal number of 0 means "quit" is typed on the console instead of a signal being sent.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("quit typed") << 0;
}

void TestSimPty::linkFollowsTheLifetime() {
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("driver"));
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--link"), link}, false));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.path);
    // From here on the test opens the line through the symbolic link, not the pseudo-terminal
    // name, which shows the link works.
    sim.path = link;
    QVERIFY(sim.openRaw());
    QCOMPARE(sim.exchange(rtu("012000"), 5), rtu("012000"));
    if (signalNumber != 0) {
        ::kill(pid_t(sim.process.processId()), signalNumber);
    } else {
        sim.process.write("quit\n");
    }
    QVERIFY(sim.process.waitForFinished(5000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    // Once the simulator has exited, the link must no longer exist, whichever way it was stopped.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimPty::standardInputEnd() {
    SimulatorProcess keepsRunning;
    QVERIFY(keepsRunning.start({}));
    // Without --exit-on-stdin-eof, closing stdin must not stop the simulator: it is still running
    // after 300 ms and still answers.
    keepsRunning.process.closeWriteChannel();
    QVERIFY(!keepsRunning.process.waitForFinished(300));
    QCOMPARE(keepsRunning.exchange(rtu("012000"), 5), rtu("012000"));

    SimulatorProcess tied;
    QVERIFY(tied.start({QStringLiteral("--exit-on-stdin-eof")}));
    QCOMPARE(tied.exchange(rtu("012000"), 5), rtu("012000"));
    // With the flag, end of input ends the process with exit code 0.
    tied.process.closeWriteChannel();
    QVERIFY(tied.process.waitForFinished(5000));
    QCOMPARE(tied.process.exitCode(), 0);
}

void TestSimPty::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    // For a zero exit code the row's text is a list of words, each of which must appear in stdout;
    // for other codes it is one piece of text that must appear in stderr.
    QTest::newRow("help lists every option")
        << QStringList{QStringLiteral("--help")} << 0
        << QByteArray("--link --device --baud --addresses --inputs --left-limit --zero-switch "
                      "--right-limit --exit-on-stdin-eof --verbose --frame-gap --reply-delay "
                      "--split-reply --corrupt-every --drop-every --extra-bytes "
                      "--reply-delay-ms --drive-baud --follow-lag-ms --fault");
    // Builds the two-argument command line of an option and its rejected value.
    const auto bad = [](const char* option, const char* value) {
        return QStringList{QString::fromLatin1(option), QString::fromLatin1(value)};
    };
    // Exit code 2 marks arguments rejected while parsing, and 1 marks a failure when opening the
    // line, as in the missing device and host name rows.
    QTest::newRow("address 0") << bad("--addresses", "1,0") << 2 << QByteArray("--addresses");
    QTest::newRow("address twice") << bad("--addresses", "3,3") << 2 << QByteArray("--addresses");
    QTest::newRow("address 256") << bad("--addresses", "256") << 2 << QByteArray("--addresses");
    QTest::newRow("inputs not binary") << bad("--inputs", "00201") << 2 << QByteArray("--inputs");
    QTest::newRow("inputs too long") << bad("--inputs", "000001") << 2 << QByteArray("--inputs");
    QTest::newRow("baud not in the table") << bad("--baud", "115200") << 2 << QByteArray("--baud");
    QTest::newRow("split without pause")
        << bad("--split-reply", "4") << 2 << QByteArray("--split-reply");
    QTest::newRow("extra bytes not hex")
        << bad("--extra-bytes", "0G") << 2 << QByteArray("--extra-bytes");
    QTest::newRow("fault of a reply without a number")
        << bad("--fault", "query_inputs=+1") << 2 << QByteArray("--fault");
    QTest::newRow("negative drop count")
        << bad("--drop-every", "-1") << 2 << QByteArray("--drop-every");
    QTest::newRow("zero switch outside the limits")
        << bad("--zero-switch", "2000000") << 2 << QByteArray("left-limit < zero-switch");
    QTest::newRow("reply delay with a bad address")
        << bad("--reply-delay-ms", "0:5") << 2 << QByteArray("--reply-delay-ms");
    QTest::newRow("reply delay not a number")
        << bad("--reply-delay-ms", "2:x") << 2 << QByteArray("--reply-delay-ms");
    QTest::newRow("own speed of a driver not on the bus")
        << bad("--drive-baud", "7:9600") << 2 << QByteArray("--drive-baud");
    QTest::newRow("own speed not a driver speed")
        << bad("--drive-baud", "1:115200") << 2 << QByteArray("--drive-baud");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus")} << 2 << QByteArray("bogus");
    QTest::newRow("missing device")
        << bad("--device", "/nonexistent/tty") << 1 << QByteArray("/nonexistent/tty");
    QTest::newRow("network line without a port")
        << bad("--device", "tcp://127.0.0.1") << 2 << QByteArray("--device");
    QTest::newRow("network line of another kind")
        << bad("--device", "telnet://127.0.0.1:0") << 2 << QByteArray("--device");
    QTest::newRow("network line with a path")
        << bad("--device", "rfc2217://127.0.0.1:0/dev/ttyS0") << 2 << QByteArray("--device");
    QTest::newRow("link to a network line")
        << QStringList{QStringLiteral("--link"), QStringLiteral("/tmp/x"),
                       QStringLiteral("--device"), QStringLiteral("tcp://127.0.0.1:0")}
        << 2 << QByteArray("--link");
    QTest::newRow("listening on a host name")
        << bad("--device", "tcp://drives.invalid:0") << 1 << QByteArray("drives.invalid");
}

void TestSimPty::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QProcess process;
    // The executable is run directly rather than through SimulatorProcess, so its exit code and
    // output are seen exactly as they are.
    process.start(QStringLiteral(DRIVE_SIM_PATH), arguments);
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), exitCode);
    const QByteArray text =
        exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
    // When the exit code is not zero, each pass checks the whole output text, so splitting it into
    // words only repeats that same check.
    for (const QByteArray& word : output.split(' ')) {
        QVERIFY2(text.contains(exitCode == 0 ? word : output), text.constData());
    }
}

// Provides main() with a QCoreApplication, since these tests need no GUI.
QTEST_GUILESS_MAIN(TestSimPty)
#include "tst_sim_pty.moc"
