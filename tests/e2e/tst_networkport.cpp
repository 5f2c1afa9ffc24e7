// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyPair.h"
#include "Ser2net.h"
#include "SimulatorProcess.h"
#include "WireFrames.h"
#include "link/LinkSession.h"
#include "serial/CommPort.h"
#include "tools/ParameterTransfer.h"
#include "tools/SessionPollLink.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace torvane;

// The port against Debian's ser2net on loopback, in front of a pseudo-terminal whose master
// side the test holds: the bytes and the line settings are checked where a driver would see
// them. The command-line tool goes the same way to the simulator.
class TestNetworkPort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lineSettingsReachTheFarLine_data();
    void lineSettingsReachTheFarLine();
    void bytesCrossUnchanged_data();
    void bytesCrossUnchanged();
    void stopPurgesTheServer();
    void droppedServerIsRetriedUntilBack();
    void replyGapFollowsTheNetwork_data();
    void replyGapFollowsTheNetwork();
    void badAddressesAreRefused_data();
    void badAddressesAreRefused();
    void unreachableServerIsReported();
    void cliQueriesTheSimulator_data();
    void cliQueriesTheSimulator();
    void simulatorServesItsOwnUrl_data();
    void simulatorServesItsOwnUrl();
    void cliRunsAThousandEntryList_data() { simulatorServesItsOwnUrl_data(); }
    void cliRunsAThousandEntryList();
};

namespace {

// Opens COM1 (the port's lookup names the server) at `baud`; an empty text when under way.
QString openCom1(CommPort& port, int baud) {
    qint16 number = 1;
    QString settings = QStringLiteral("%1,n,8,1").arg(baud);
    return port.OpenCommPort(number, settings);
}

termios farSettings(const PtyPair& pty) {
    termios t{};
    tcgetattr(pty.masterFd(), &t);
    return t;
}

speed_t speedConstant(int baud) {
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

void TestNetworkPort::initTestCase() {
    if (Ser2net::program().isEmpty()) {
        QSKIP("ser2net is not installed (scripts/install-deps.sh installs it)");
    }
}

void TestNetworkPort::lineSettingsReachTheFarLine_data() {
    QTest::addColumn<int>("openBaud");
    QTest::addColumn<int>("laterBaud");
    // The server starts its line elsewhere (1200 baud, 2 stop bits), so every setting seen on
    // the far side was asked for.
    QTest::newRow("9600 then 19200") << 9600 << 19200;
    QTest::newRow("57600 then 9600") << 57600 << 9600;
    QTest::newRow("115200 then 38400") << 115200 << 38400;
}

void TestNetworkPort::lineSettingsReachTheFarLine() {
    QFETCH(int, openBaud);
    QFETCH(int, laterBaud);
    PtyPair pty;
    QVERIFY(pty.isValid());
    Ser2net server(QStringLiteral("telnet(rfc2217)"), pty.slavePath(), QStringLiteral("1200e72"));
    QVERIFY(server.start());
    const QString url = server.url(QStringLiteral("rfc2217"));
    CommPort port([&](int) { return url; });
    QCOMPARE(openCom1(port, openBaud), QString());
    QTRY_VERIFY(port.isOpen());
    QTRY_COMPARE(pty.outputSpeed(), speedConstant(openBaud));
    // A pseudo-terminal keeps 8 bits without parity whatever is asked; the stop bits show.
    QTRY_COMPARE(farSettings(pty).c_cflag & CSTOPB, tcflag_t(0));
    // What the server confirmed is what the port goes by and shows.
    QTRY_VERIFY(port.networkPort().answers().baudRate.has_value());
    QCOMPARE(port.baudRate(), openBaud);
    QVERIFY2(port.networkPort().answer().contains(QString::number(openBaud)),
             qPrintable(port.networkPort().answer()));

    QSignalSpy timing(&port, &LinkPort::timingChanged);
    QVERIFY(port.setBaudRate(laterBaud));
    QTRY_COMPARE(pty.outputSpeed(), speedConstant(laterBaud));
    QTRY_COMPARE(port.baudRate(), laterBaud);
    QVERIFY(!timing.isEmpty());
}

void TestNetworkPort::bytesCrossUnchanged_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("COM-PORT-OPTION")
        << QStringLiteral("telnet(rfc2217)") << QStringLiteral("rfc2217");
    QTest::newRow("raw TCP") << QString() << QStringLiteral("tcp");
}

void TestNetworkPort::bytesCrossUnchanged() {
    QFETCH(QString, protocol);
    QFETCH(QString, scheme);
    PtyPair pty;
    QVERIFY(pty.isValid());
    Ser2net server(protocol, pty.slavePath(), QStringLiteral("9600n81"));
    QVERIFY(server.start());
    const QString url = server.url(scheme);
    CommPort port([&](int) { return url; });
    QCOMPARE(openCom1(port, 9600), QString());
    QTRY_VERIFY(port.isOpen());
    pty.drain(200);

    // Every byte value, 0xFF (the Telnet escape) and CR LF NUL among them.
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all += char(b);
    }
    all += QByteArray::fromHex("ffff0d000d0a");
    QSignalSpy written(&port, &LinkPort::bytesWritten);
    QVERIFY(port.writeAtOnce(all));
    QCOMPARE(pty.read(all.size(), 5000).toHex(' '), all.toHex(' '));
    qint64 reported = 0;
    for (const QList<QVariant>& call : written) {
        reported += call.at(0).toLongLong();
    }
    QCOMPARE(reported, all.size());

    QByteArray arrived;
    connect(&port, &LinkPort::bytesArrived, this,
            [&](const QByteArray& bytes) { arrived += bytes; });
    QVERIFY(pty.write(all));
    QTRY_COMPARE(arrived.size(), all.size());
    QCOMPARE(arrived.toHex(' '), all.toHex(' '));

    if (scheme == QStringLiteral("tcp")) {
        // A raw line's speed is the server's: asking for another changes nothing there.
        QVERIFY(!port.setBaudRate(19200));
        QCOMPARE(pty.outputSpeed(), speed_t(B9600));
        QVERIFY(port.networkPort().answer().contains(QStringLiteral("服务器")));
    }
}

void TestNetworkPort::stopPurgesTheServer() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    Ser2net server(QStringLiteral("telnet(rfc2217)"), pty.slavePath(), QStringLiteral("9600n81"));
    QVERIFY(server.start());
    const QString url = server.url(QStringLiteral("rfc2217"));
    CommPort port([&](int) { return url; });
    QCOMPARE(openCom1(port, 9600), QString());
    QTRY_VERIFY(port.isOpen());
    QTRY_VERIFY(port.networkPort().answers().baudRate.has_value());
    QVERIFY(!port.networkPort().answers().purged.has_value());
    QVERIFY(port.write(QByteArray(64, 'x')));
    port.discardOutput();
    // The server confirms it dropped what it held for its line (transmit buffer: 2).
    QTRY_VERIFY(port.networkPort().answers().purged.has_value());
    QCOMPARE(int(*port.networkPort().answers().purged), 2);
    QCOMPARE(port.unsentBytes(), 0);
}

void TestNetworkPort::droppedServerIsRetriedUntilBack() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto server = std::make_unique<Ser2net>(QStringLiteral("telnet(rfc2217)"), pty.slavePath(),
                                            QStringLiteral("9600n81"));
    QVERIFY(server->start());
    const QString url = server->url(QStringLiteral("rfc2217"));
    CommPort port([&](int) { return url; });
    port.networkPort().setRetry(true);
    QSignalSpy lost(&port, &LinkPort::portLost);
    QSignalSpy back(&port.networkPort(), &NetworkPort::reconnected);
    QCOMPARE(openCom1(port, 19200), QString());
    QTRY_VERIFY(port.isOpen());

    server->stop();
    QTRY_COMPARE(lost.size(), 1);
    QVERIFY(!port.isOpen());
    QVERIFY(!port.write("x"));
    QVERIFY2(lost.at(0).at(0).toString().contains(url), qPrintable(lost.at(0).at(0).toString()));
    // Several retries fail while it is away; the loss is told once.
    QTest::qWait(1000);
    QCOMPARE(lost.size(), 1);
    QVERIFY(back.isEmpty());

    // The same server on the same port: the line is set up again as it was.
    QVERIFY(server->start());
    QTRY_VERIFY_WITH_TIMEOUT(!back.isEmpty(), 15000);
    QVERIFY(port.isOpen());
    QTRY_COMPARE(pty.outputSpeed(), speed_t(B19200));
    pty.drain(100);
    QVERIFY(port.writeAtOnce("after"));
    QCOMPARE(pty.read(5, 5000), QByteArray("after"));
    QCOMPARE(lost.size(), 1);
}

void TestNetworkPort::replyGapFollowsTheNetwork_data() {
    QTest::addColumn<QByteArray>("fixedGap"); // TORVANE_NET_GAP_MS
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    // A local line's gap at the speed plus what the server may hold bytes back, plus twice
    // the round trip measured at the connection (a millisecond or two on a busy loopback).
    QTest::newRow("measured, 9600") << QByteArray() << 9600 << 40 << 42;
    QTest::newRow("measured, 1200: the speed's own gap is longer")
        << QByteArray() << 1200 << 50 << 52;
    QTest::newRow("set by the environment") << QByteArray("150") << 9600 << 150 << 150;
    QTest::newRow("nonsense in the environment is the measured gap")
        << QByteArray("-5") << 9600 << 40 << 42;
}

void TestNetworkPort::replyGapFollowsTheNetwork() {
    QFETCH(QByteArray, fixedGap);
    QFETCH(int, baud);
    QFETCH(int, least);
    QFETCH(int, most);
    qputenv("TORVANE_NET_GAP_MS", fixedGap);
    const auto unset = qScopeGuard([] { qunsetenv("TORVANE_NET_GAP_MS"); });
    PtyPair pty;
    QVERIFY(pty.isValid());
    Ser2net server(QStringLiteral("telnet(rfc2217)"), pty.slavePath(), QStringLiteral("9600n81"));
    QVERIFY(server.start());
    const QString url = server.url(QStringLiteral("rfc2217"));
    CommPort port([&](int) { return url; });
    LinkSession session(port);
    QCOMPARE(openCom1(port, baud), QString());
    // Told of the open before the connection stands, as the window does it.
    session.portOpened();
    QTRY_VERIFY(port.networkPort().answers().baudRate.has_value());
    QVERIFY(port.networkPort().roundTripUs() >= 0);
    const int roundTripMs = fixedGap.isEmpty() || fixedGap == "-5"
                                ? int((port.networkPort().roundTripUs() + 999) / 1000)
                                : 0;
    QVERIFY2(session.gatherer().gapMs() >= least &&
                 session.gatherer().gapMs() <= most + 2 * roundTripMs,
             qPrintable(QStringLiteral("%1 ms, round trip %2 ms")
                            .arg(session.gatherer().gapMs())
                            .arg(roundTripMs)));
    if (fixedGap.isEmpty()) {
        // A slower line confirmed later lengthens the gap without another open.
        QVERIFY(port.setBaudRate(600));
        QTRY_COMPARE(port.baudRate(), 600);
        QVERIFY2(session.gatherer().gapMs() >= 59 + 20,
                 qPrintable(QString::number(session.gatherer().gapMs())));
    }
}

void TestNetworkPort::badAddressesAreRefused_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("named");
    QTest::newRow("no port") << QStringLiteral("tcp://127.0.0.1") << QStringLiteral("端口");
    QTest::newRow("port out of range")
        << QStringLiteral("rfc2217://127.0.0.1:70000") << QStringLiteral("无效");
    QTest::newRow("no host") << QStringLiteral("tcp://:4000") << QStringLiteral("主机");
    QTest::newRow("a path after the port")
        << QStringLiteral("tcp://127.0.0.1:4000/dev/ttyS0") << QStringLiteral("只能");
}

void TestNetworkPort::badAddressesAreRefused() {
    QFETCH(QString, url);
    QFETCH(QString, named);
    CommPort port([&](int) { return url; });
    const QString problem = openCom1(port, 9600);
    QVERIFY2(problem.contains(named), qPrintable(problem));
    QVERIFY(!port.isOpen());
    QVERIFY(!port.isNetwork());
}

void TestNetworkPort::unreachableServerIsReported() {
    // A loopback port nobody listens on.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(closedPort);
    CommPort port([&](int) { return url; });
    QSignalSpy lost(&port, &LinkPort::portLost);
    QCOMPARE(openCom1(port, 9600), QString());
    QTRY_COMPARE(lost.size(), 1);
    QVERIFY(!port.isOpen());
    QVERIFY2(lost.at(0).at(0).toString().contains(url), qPrintable(lost.at(0).at(0).toString()));
    QVERIFY(!port.write("x"));
}

void TestNetworkPort::cliQueriesTheSimulator_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("COM-PORT-OPTION")
        << QStringLiteral("telnet(rfc2217)") << QStringLiteral("rfc2217");
    QTest::newRow("raw TCP") << QString() << QStringLiteral("tcp");
}

void TestNetworkPort::cliQueriesTheSimulator() {
    QFETCH(QString, protocol);
    QFETCH(QString, scheme);
    SimulatorProcess sim;
    QVERIFY(sim.start({}, false));
    Ser2net server(protocol, sim.path, QStringLiteral("9600n81"));
    QVERIFY(server.start());
    QProcess cli;
    cli.start(QStringLiteral(CLI_PATH),
              {QStringLiteral("--port"), server.url(scheme), QStringLiteral("--json"),
               QStringLiteral("--lang"), QStringLiteral("zh"),
               QStringLiteral("query-absolute-position")});
    QVERIFY(cli.waitForFinished(30000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == 0, qPrintable(err));
    const QJsonObject json = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QCOMPARE(json.value(QStringLiteral("address")).toInt(), 1);
    QCOMPARE(json.value(QStringLiteral("code")).toString(), QStringLiteral("0x37"));
    QCOMPARE(json.value(QStringLiteral("value")).toInteger(-1), 0);
}

void TestNetworkPort::simulatorServesItsOwnUrl_data() {
    QTest::addColumn<QString>("device");
    QTest::newRow("COM-PORT-OPTION") << QStringLiteral("rfc2217://127.0.0.1:0");
    QTest::newRow("raw TCP") << QStringLiteral("tcp://127.0.0.1:0");
}

// The simulator listening on its own URL, no server in between: a handshake, then a whole
// parameter set read from driver 2 (which hears only 19200 baud, so over the COM-PORT-OPTION
// the speed the port asks for has to reach the simulated line).
void TestNetworkPort::simulatorServesItsOwnUrl() {
    QFETCH(QString, device);
    const bool comPort = device.startsWith(QStringLiteral("rfc2217"));
    SimulatorProcess sim;
    QStringList arguments{QStringLiteral("--device"), device, QStringLiteral("--addresses"),
                          QStringLiteral("1,2")};
    // A raw line runs at the simulator's own speed.
    arguments << (comPort ? QStringList{QStringLiteral("--drive-baud"), QStringLiteral("2:19200")}
                          : QStringList{QStringLiteral("--baud"), QStringLiteral("19200")});
    QVERIFY(sim.start(arguments, false));
    CommPort port([&](int) { return sim.path; });
    LinkSession session(port);
    connect(&port, &CommPort::bytesArrived, &session, &LinkSession::receive);
    QCOMPARE(openCom1(port, 19200), QString());
    session.portOpened();
    QTRY_VERIFY(port.isOpen());

    QSignalSpy replies(&session, &LinkSession::replyDecoded);
    session.sendNow(rtu("012000"));
    QTRY_COMPARE(replies.size(), 1);
    QCOMPARE(replies.first().first().toByteArray().toHex(' '), rtu("012000").toHex(' '));

    SessionPollLink link(session);
    ParameterTransfer transfer(link);
    connect(&session, &LinkSession::replyDecoded, &transfer,
            [&transfer](const QByteArray&, const ReplyDecoding&, const Frame& reply) {
                transfer.offerReply(reply);
            });
    std::optional<ParameterSet> set;
    connect(&transfer, &ParameterTransfer::readFinished, this,
            [&set](const ParameterSet& read) { set = read; });
    QVERIFY(transfer.read(2));
    QTRY_VERIFY_WITH_TIMEOUT(set.has_value(), 20000);
    QVERIFY2(set->missing().isEmpty(), qPrintable(set->missing().join(u' ')));
    QCOMPARE(set->value(QStringLiteral("set_address")).toInteger(), 2);
    QCOMPARE(set->value(QStringLiteral("set_baud_rate")).toInteger(), 19200);
}

// A command file of 1000 entries to the simulator's own URL: 500 start speeds, each read back
// at once with its value expected, so an entry skipped, repeated or out of order fails one.
// The values run through 1023 (00 00 03 FF), the Telnet escape.
void TestNetworkPort::cliRunsAThousandEntryList() {
    QFETCH(QString, device);
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--device"), device}, false));
    QStringList entries;
    for (int i = 0; i < 500; ++i) {
        const int speed = 1000 + i;
        QByteArray set = hex("01250400000000");
        set[5] = char(speed >> 8);
        set[6] = char(speed & 0xFF);
        entries << QString::fromLatin1(withReferenceCrc(set).toHex(' '))
                << QStringLiteral("Expect:ok") << QString::fromLatin1(rtu("012600").toHex(' '))
                << QStringLiteral("Expect:query_start_speed=%1").arg(speed);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile list(dir.filePath(QStringLiteral("list.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(entries.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    list.close();
    const QString report = dir.filePath(QStringLiteral("report.xml"));
    QProcess cli;
    cli.start(QStringLiteral(CLI_PATH),
              {QStringLiteral("--port"), sim.path, QStringLiteral("--run"), list.fileName(),
               QStringLiteral("--gap"), QStringLiteral("1"), QStringLiteral("--timeout"),
               QStringLiteral("2000"), QStringLiteral("--junit"), report});
    QVERIFY(cli.waitForFinished(60000));
    const QByteArray err = cli.readAllStandardError();
    QVERIFY2(cli.exitCode() == 0, err.constData());
    QFile junit(report);
    QVERIFY(junit.open(QIODevice::ReadOnly));
    const QByteArray xml = junit.readAll();
    QCOMPARE(xml.count("<testcase"), 1000);
    QCOMPARE(xml.count("<failure"), 0);
}

QTEST_GUILESS_MAIN(TestNetworkPort)
#include "tst_networkport.moc"
