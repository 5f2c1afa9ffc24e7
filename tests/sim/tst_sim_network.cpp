// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatorProcess.h"
#include "WireFrames.h"

#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace torvane;

// The simulator as a serial device server on loopback: the test is its network client and
// checks the bytes on the connection, Telnet commands included.
class TestSimNetwork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listensWhereAsked_data();
    void listensWhereAsked();
    void comPortOptionSetsTheLine();
    void droppedAndNewClients();
    void independentComPortClient_data();
    void independentComPortClient();
};

namespace {

// A blocking client for the test's side of the connection.
struct Client {
    explicit Client(const QString& url) {
        const QUrl parsed(url);
        socket.connectToHost(parsed.host(), quint16(parsed.port()));
        connected = socket.waitForConnected(5000);
    }

    QByteArray receive(qsizetype count, int timeoutMs = 3000) {
        QByteArray bytes;
        QDeadlineTimer deadline(timeoutMs);
        while (bytes.size() < count && !deadline.hasExpired()) {
            if (socket.bytesAvailable() == 0 &&
                !socket.waitForReadyRead(int(deadline.remainingTime()))) {
                break;
            }
            bytes += socket.read(count - bytes.size());
        }
        return bytes;
    }

    QByteArray exchange(const QByteArray& request, qsizetype replySize) {
        socket.write(request);
        socket.flush();
        return receive(replySize);
    }

    bool waitForClose(int timeoutMs = 3000) {
        return socket.state() == QAbstractSocket::UnconnectedState ||
               socket.waitForDisconnected(timeoutMs);
    }

    QTcpSocket socket;
    bool connected = false;
};

QByteArray telnetEscaped(QByteArray bytes) {
    return bytes.replace(QByteArray("\xff"), QByteArray("\xff\xff"));
}

// What the process prints on the channel until `wanted` is among it or the time is up.
QByteArray readUntil(QProcess& process, QProcess::ProcessChannel channel,
                     const QByteArray& wanted) {
    process.setReadChannel(channel);
    QByteArray out;
    QDeadlineTimer deadline(5000);
    while (!(out += process.readAll()).contains(wanted) && !deadline.hasExpired()) {
        process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return out;
}

} // namespace

void TestSimNetwork::listensWhereAsked_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("raw TCP, a free port")
        << QStringLiteral("tcp://127.0.0.1:0") << QStringLiteral("tcp");
    QTest::newRow("COM-PORT-OPTION, localhost")
        << QStringLiteral("RFC2217://localhost:0") << QStringLiteral("rfc2217");
}

void TestSimNetwork::listensWhereAsked() {
    QFETCH(QString, device);
    QFETCH(QString, scheme);
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--device"), device}, false));
    const QUrl url(sim.path);
    QCOMPARE(url.scheme(), scheme);
    QVERIFY2(url.port() > 0, qPrintable(sim.path));
    Client client(sim.path);
    QVERIFY(client.connected);
    // Two requests in one write, the second to a driver that is not there.
    QCOMPARE(client.exchange(rtu("012000") + rtu("022000") + rtu("012300"), 11),
             rtu("012000") + rtu("01230106"));
}

// The client negotiates, sets 19200 baud, and driver 5, which hears only 19200, answers.
// A reply that holds 0xFF bytes arrives with each doubled.
void TestSimNetwork::comPortOptionSetsTheLine() {
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--device"), QStringLiteral("rfc2217://127.0.0.1:0"),
                       QStringLiteral("--addresses"), QStringLiteral("1,5"),
                       QStringLiteral("--drive-baud"), QStringLiteral("5:19200"),
                       QStringLiteral("--fault"), QStringLiteral("query_absolute_position=-1")},
                      false));
    Client client(sim.path);
    QVERIFY(client.connected);
    QCOMPARE(client.exchange(hex("fffb2c fffb00 fffd00"), 9).toHex(' '),
             hex("fffd2c fffd00 fffb00").toHex(' '));
    client.socket.write(rtu("052000"));
    QCOMPARE(client.receive(1, 300), QByteArray());
    QCOMPARE(client.exchange(hex("fffa2c0100004b00fff0"), 10).toHex(' '),
             hex("fffa2c6500004b00fff0").toHex(' '));
    QCOMPARE(client.exchange(rtu("052000"), 5), rtu("052000"));
    const QByteArray position = telnetEscaped(rtu("013704ffffffff"));
    QCOMPARE(client.exchange(rtu("013700"), position.size()).toHex(' '), position.toHex(' '));
    // A stop's purge is confirmed and the line goes on.
    QCOMPARE(client.exchange(hex("fffa2c0c02fff0"), 7).toHex(' '),
             hex("fffa2c7002fff0").toHex(' '));
    QCOMPARE(client.exchange(rtu("012000"), 5), rtu("012000"));
}

// "drop" cuts the client off and the next one is served; a newer client takes the line over
// from one that is still connected.
void TestSimNetwork::droppedAndNewClients() {
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--device"), QStringLiteral("tcp://127.0.0.1:0")}, false));
    auto first = std::make_unique<Client>(sim.path);
    QVERIFY(first->connected);
    QCOMPARE(first->exchange(rtu("012000"), 5), rtu("012000"));
    sim.process.write("drop\n");
    QVERIFY(sim.process.waitForBytesWritten(3000));
    QVERIFY(first->waitForClose());
    QVERIFY(readUntil(sim.process, QProcess::StandardOutput, "connection dropped")
                .contains("connection dropped"));
    sim.process.write("drop\n");
    QVERIFY(readUntil(sim.process, QProcess::StandardOutput, "no connection to drop")
                .contains("no connection to drop"));

    Client second(sim.path);
    QVERIFY(second.connected);
    QCOMPARE(second.exchange(rtu("012000"), 5), rtu("012000"));
    Client third(sim.path);
    QVERIFY(third.connected);
    QVERIFY(second.waitForClose());
    QCOMPARE(third.exchange(rtu("012300"), 6), rtu("01230106"));
}

void TestSimNetwork::independentComPortClient_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<QByteArray>("reply");
    // Driver 1 hears only 19200: the speed pySerial sets reaches the simulated line.
    QTest::newRow("at the driver's speed") << 19200 << rtu("012000").toHex();
    QTest::newRow("at another speed: no reply") << 9600 << QByteArray();
}

// pySerial's RFC 2217 client, written apart from this project, against the simulator's
// server: it refuses to open unless the options and all four line settings are confirmed.
void TestSimNetwork::independentComPortClient() {
    QFETCH(int, baud);
    QFETCH(QByteArray, reply);
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python) ||
        QProcess::execute(python,
                          {QStringLiteral("-c"), QStringLiteral("import serial.rfc2217")}) != 0) {
        QSKIP("python3-serial is not installed (scripts/install-deps.sh installs it)");
    }
    SimulatorProcess sim;
    QVERIFY(sim.start({QStringLiteral("--device"), QStringLiteral("rfc2217://127.0.0.1:0"),
                       QStringLiteral("--drive-baud"), QStringLiteral("1:19200"),
                       QStringLiteral("--verbose")},
                      false));
    QProcess peer;
    peer.start(python, {QStringLiteral(PEER_SCRIPT), sim.path, QString::number(baud),
                        QString::fromLatin1(rtu("012000").toHex()), QStringLiteral("5")});
    QVERIFY(peer.waitForFinished(30000));
    QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
    QCOMPARE(peer.readAllStandardOutput().trimmed(), reply);
    const QByteArray settings =
        QStringLiteral("client set the line: %1 baud, 8 data bits, parity 1, stop 1")
            .arg(baud)
            .toLatin1();
    const QByteArray log = readUntil(sim.process, QProcess::StandardError, settings);
    QVERIFY2(log.contains(settings), log.constData());
}

QTEST_GUILESS_MAIN(TestSimNetwork)
#include "tst_sim_network.moc"
