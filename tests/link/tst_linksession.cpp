// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLinkPort.h"
#include "ReferenceChecksums.h"

#include "link/LinkSession.h"
#include "protocol/DriverCommands.h"

#include <QSignalSpy>
#include <QTest>

using namespace torvane;

namespace {

QByteArray rtu(const char* hex) {
    return withReferenceCrc(QByteArray::fromHex(hex));
}

const QByteArray kHandshake = rtu("012000");
const QByteArray kSpeedQuery = rtu("013600");
const QByteArray kStop = rtu("013C00");

// A session over a fake port, opened at `baud`.
struct Link {
    explicit Link(qint32 baud = 115200) {
        port.baud = baud;
        session.portOpened();
    }
    FakeLinkPort port;
    LinkSession session{port};
};

} // namespace

class TestLinkSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameLogUnderEveryChunking_data();
    void sameLogUnderEveryChunking();
    void sendsLogsAndCountsWhatWasWritten_data();
    void sendsLogsAndCountsWhatWasWritten();
    void requestIsFramedOnce_data();
    void requestIsFramedOnce();
    void closedPortSendsNothing();
    void stopJumpsTheQueue();
    void lostPortForgetsQueueAndPartialReply();
    void replyIsLoggedAndDecoded();
};

void TestLinkSession::sameLogUnderEveryChunking_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("log");
    const QByteArray speed = rtu("0126040000"
                                 "03E8");
    QByteArray flipped = speed;
    flipped[2] = char(flipped[2] ^ 0x01);
    QTest::newRow("two replies") << kHandshake + speed
                                 << QStringLiteral("查询运动初速度:\n\r") + "请求握手命令:\n\r";
    QTest::newRow("garbage then reply")
        << QByteArray("\xFF\x00", 2) + kHandshake << QStringLiteral("请求握手命令:\n\r");
    QTest::newRow("flipped bit") << flipped << QStringLiteral("接收数据校验错误(CRC)，未解码:\n\r");
    QTest::newRow("ASC") << QByteArray(":012000DF\r\n") << QStringLiteral("请求握手命令:\n\r");
}

void TestLinkSession::sameLogUnderEveryChunking() {
    QFETCH(QByteArray, stream);
    QFETCH(QString, log);
    QString reference;
    // All at once, byte by byte, and every two-way split.
    QList<QList<int>> cutSets{{}};
    QList<int> everyByte;
    for (int i = 1; i < stream.size(); ++i) {
        everyByte << i;
        cutSets << QList<int>{i};
    }
    cutSets << everyByte;
    for (const QList<int>& cuts : cutSets) {
        Link link;
        int from = 0;
        QList<int> ends = cuts;
        ends << int(stream.size());
        for (const int end : ends) {
            link.session.receive(stream.mid(from, end - from));
            from = end;
        }
        // What cannot complete is handed on once the line stays silent.
        QTRY_COMPARE(link.session.receiveLog().byteCount(), stream.size());
        if (reference.isEmpty()) {
            reference = link.session.receiveLog().text();
            // The plain-language lines, newest first.
            qsizetype at = 0;
            for (const QString& line : log.split(u'\r', Qt::SkipEmptyParts)) {
                const qsizetype found = reference.indexOf(line + u'\r', at);
                QVERIFY2(found >= at, qPrintable(line));
                at = found + line.size();
            }
            QCOMPARE(reference.count(QStringLiteral("\n\r")), log.count(u'\r'));
        }
        QCOMPARE(link.session.receiveLog().text(), reference);
    }
}

void TestLinkSession::sendsLogsAndCountsWhatWasWritten_data() {
    QTest::addColumn<LinkSettings>("settings");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("log");
    QTest::newRow("RTU") << LinkSettings{} << kHandshake
                         << QStringLiteral("SndAsc:\u2401 \u24009\uFFFD\nSndHex:01 20 00 39 C0 \n"
                                           "请求握手命令:\n\r");
    // The register request goes out; the log still names the command asked for.
    QTest::newRow("PLC read at base 100")
        << LinkSettings{ProtocolMode::Rtu, true, QStringLiteral("100"), true}
        << QByteArray::fromHex("0103009A0002E424") << QStringLiteral("查询运动速度:\n\r");
}

void TestLinkSession::sendsLogsAndCountsWhatWasWritten() {
    QFETCH(LinkSettings, settings);
    QFETCH(QByteArray, wire);
    QFETCH(QString, log);
    Link link;
    link.session.setSettings(settings);
    QSignalSpy written(&link.session, &LinkSession::frameWritten);
    const QByteArray frame = settings.plcMode ? kSpeedQuery : kHandshake;
    link.session.send(frame);
    QCOMPARE(link.port.writes, QList<QByteArray>{wire});
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().first().value<Transmission>().frame.bytes, frame);
    const QString text = link.session.sendLog().text();
    QVERIFY2(settings.plcMode ? text.contains(log) : text == log, qPrintable(text));
    QCOMPARE(link.session.sendLog().byteCount(), wire.size());
}

void TestLinkSession::requestIsFramedOnce_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("label");
    QTest::newRow("in the framing chosen")
        << int(DriverCode::Handshake) << QByteArray() << QByteArray(":012000DF\r\n")
        << QStringLiteral("请求握手命令:\n\r");
    QTest::newRow("always RTU whatever is chosen")
        << int(DriverCode::StoreIoCommand) << QByteArray::fromHex("013C00") << rtu("014003013C00")
        << QString();
}

// A click's request is framed from its fields; what the link reads of the frame is what it
// would read from the bytes, and a frame held by the gate goes as it was when its turn comes.
void TestLinkSession::requestIsFramedOnce() {
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, wire);
    QFETCH(QString, label);
    Link link;
    link.session.setSettings({ProtocolMode::Asc, false, QStringLiteral("0"), true});
    const Frame frame = link.session.framed({0x01, findDriverCommand(quint8(code)), data});
    QCOMPARE(frame.bytes, wire);
    const Frame read = readFrame(wire, ProtocolMode::Asc);
    QCOMPARE(int(frame.framing), int(read.framing));
    QCOMPARE(int(frame.check), int(read.check));
    QCOMPARE(frame.request, read.request);
    QCOMPARE(frame.code, read.code);

    std::function<void()> later;
    link.session.setGate([&later](const Frame&, std::function<void()> sendLater) {
        if (later) {
            return false;
        }
        later = std::move(sendLater);
        return true;
    });
    link.session.sendNow(frame);
    QVERIFY(link.port.writes.isEmpty());
    QVERIFY(link.session.sendLog().text().isEmpty());
    link.session.setSettings({ProtocolMode::Rtu, false, QStringLiteral("0"), true});
    later();
    QCOMPARE(link.port.writes, QList<QByteArray>{wire});
    const QString log = link.session.sendLog().text();
    QVERIFY2(log.endsWith(u'\n' + label), qPrintable(log));
}

void TestLinkSession::closedPortSendsNothing() {
    Link link;
    QSignalSpy closed(&link.session, &LinkSession::sentWhileClosed);
    QSignalSpy away(&link.session, &LinkSession::sentWhileAway);
    link.port.open = false;
    link.session.send(kHandshake);
    link.session.sendNow(kStop);
    QVERIFY(link.port.writes.isEmpty());
    QCOMPARE(link.session.sendLog().text(), QString());
    QCOMPARE(link.session.sendLog().byteCount(), 0);
    // Said once per attempt; a port waiting to come back says so instead.
    QCOMPARE(closed.size(), 2);
    link.port.open = true;
    link.session.setHoldWhileAway(true);
    link.port.lose();
    link.session.send(kHandshake);
    QCOMPARE(closed.size(), 2);
    QCOMPARE(away.size(), 1);
    // A frame PLC mode cannot map is logged with its reason, and nothing goes out.
    link.port.open = true;
    link.session.setSettings({ProtocolMode::Rtu, true, QStringLiteral("0"), false});
    link.session.send(QByteArray::fromHex("0125040000"));
    QVERIFY(link.port.writes.isEmpty());
    QVERIFY(link.session.sendLog().text().contains(QStringLiteral("数据不足")));
    QCOMPARE(link.session.sendLog().byteCount(), 0);
}

void TestLinkSession::stopJumpsTheQueue() {
    // At 300 baud the line takes one short frame at a time; the rest waits in the queue.
    Link link(300);
    QSignalSpy dropped(&link.session, &LinkSession::framesDropped);
    for (int i = 0; i < 3; ++i) {
        link.session.send(kSpeedQuery);
    }
    QCOMPARE(link.port.writes.size(), 1);
    QVERIFY(!link.session.transmitQueue().hasRoom());
    link.session.send(kStop);
    // The dropped frame may have been cut on the line: the stop follows an inter-frame gap.
    QTRY_COMPARE(link.port.writes, (QList<QByteArray>{kSpeedQuery, kStop}));
    // Two frames waited; the one the driver took is logged as sent, yet it was still on the
    // line and went with the driver's output.
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first(), (QVariantList{3, 1}));
    // The note is logged when the frames are dropped, the stop's entry once it is written.
    const QString log = link.session.sendLog().text();
    QVERIFY2(log.startsWith(QStringLiteral("SndAsc:")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("急停命令:\n\r已丢弃 3 帧未发送"
                                         "（其中 1 帧已交给串口驱动，可能未发出）\n\r")),
             qPrintable(log));
}

void TestLinkSession::lostPortForgetsQueueAndPartialReply() {
    Link link(300);
    link.session.send(kSpeedQuery);
    link.session.send(kSpeedQuery);
    link.session.receive(kHandshake.left(3));
    link.port.lose();
    QVERIFY(link.session.transmitQueue().hasRoom());
    link.port.open = true;
    link.session.portOpened();
    // The rest of the torn reply alone is all the new session gets.
    link.session.receive(kHandshake.mid(3));
    QTRY_COMPARE(link.session.receiveLog().byteCount(), 2);
    QCOMPARE(link.port.writes.size(), 1);
    QVERIFY(!link.session.receiveLog().text().contains(QStringLiteral("请求握手命令:")));
}

void TestLinkSession::replyIsLoggedAndDecoded() {
    Link link;
    QSignalSpy decoded(&link.session, &LinkSession::replyDecoded);
    link.session.receive(rtu("0126040000"
                             "03E8") +
                         rtu("016004FFFFFFFF"));
    QTRY_COMPARE(decoded.size(), 2);
    const auto first = decoded.first().at(1).value<ReplyDecoding>();
    QCOMPARE(first.logLine, QStringLiteral("查询运动初速度:\n\r"));
    QCOMPARE(first.texts.size(), std::size_t(1));
    QVERIFY(first.texts.front().quantity == Quantity::StartSpeed);
    QCOMPARE(first.texts.front().text, QStringLiteral(" 1000"));
    QCOMPARE(link.session.receiveLog().byteCount(), 18);
    QVERIFY(link.session.receiveLog().text().startsWith(QStringLiteral("RecAsc:")));
}

QTEST_GUILESS_MAIN(TestLinkSession)
#include "tst_linksession.moc"
