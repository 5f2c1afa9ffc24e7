// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyFaults.h"
#include "WireFrames.h"
#include "link/FrameCodec.h"

#include <QTest>

using namespace torvane;

namespace {

using Pieces = QList<QByteArray>;
using Pauses = QList<int>;

} // namespace

// Each *_data slot fills a table, and its slot feeds that table through ReplyFaults or
// parseValueFault.
class TestReplyFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void schedule_data();
    void schedule();
    void valueFaults_data();
    void valueFaults();
    void unreadableValueFaults_data();
    void unreadableValueFaults();
};

// The third reply to the handshake under each fault setting.
void TestReplyFaults::schedule_data() {
    // The FaultOptions fields follow the rows below: delay, piece size, pause between pieces,
    // corruption setting, drop setting, extra bytes. The rows show their effect on the third reply
    // only.
    QTest::addColumn<FaultOptions>("options");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("trailer");
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<Pauses>("pauses");
    const QByteArray rtu = hex("01200039C0");
    const QByteArray asc(":012000DF\r\n");
    QTest::newRow("no faults") << FaultOptions{} << rtu << QByteArray() << Pieces{rtu} << Pauses{0};
    QTest::newRow("delay") << FaultOptions{250, 0, 0, 0, 0, {}} << rtu << QByteArray()
                           << Pieces{rtu} << Pauses{250};
    // The first piece waits the delay of 100 and each later piece waits the pause of 30. Five
    // bytes in pieces of 2 leave a last piece of one byte.
    QTest::newRow("split in pieces of 2, delay before the first")
        << FaultOptions{100, 2, 30, 0, 0, {}} << rtu << QByteArray()
        << Pieces{hex("0120"), hex("0039"), hex("C0")} << Pauses{100, 30, 30};
    QTest::newRow("third reply dropped")
        << FaultOptions{0, 0, 0, 0, 3, {}} << rtu << QByteArray() << Pieces{} << Pauses{};
    QTest::newRow("fourth reply dropped: the third passes")
        << FaultOptions{0, 0, 0, 0, 4, {}} << rtu << QByteArray() << Pieces{rtu} << Pauses{0};
    // The CRC bytes are inverted: 0x39^0xFF = 0xC6 and 0xC0^0xFF = 0x3F.
    QTest::newRow("rtu CRC inverted") << FaultOptions{0, 0, 0, 3, 0, {}} << rtu << QByteArray()
                                      << Pieces{hex("012000C63F")} << Pauses{0};
    // The LRC DF becomes 0xDF^0xFF = 0x20. A setting of 1 also corrupts this third reply.
    QTest::newRow("asc LRC inverted") << FaultOptions{0, 0, 0, 1, 0, {}} << asc << QByteArray()
                                      << Pieces{QByteArray(":01200020\r\n")} << Pauses{0};
    // Only the frame is corrupted. The LastChr character 0x80 follows it, the extra bytes AA55
    // come last, and all of it goes out as one piece.
    QTest::newRow("corruption spares the LastChr character, extra bytes come last")
        << FaultOptions{0, 0, 0, 3, 0, hex("AA55")} << rtu << hex("80")
        << Pieces{hex("012000C63F80AA55")} << Pauses{0};
    QTest::newRow("dropping wins over corrupting")
        << FaultOptions{0, 0, 0, 3, 3, {}} << rtu << QByteArray() << Pieces{} << Pauses{};
}

void TestReplyFaults::schedule() {
    QFETCH(FaultOptions, options);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, trailer);
    QFETCH(Pieces, pieces);
    QFETCH(Pauses, pauses);
    ReplyFaults faults(options);
    // The first two calls advance the reply count, so the call in the loop below schedules the
    // third reply.
    faults.schedule(frame, trailer);
    faults.schedule(frame, trailer);
    Pieces gotPieces;
    Pauses gotPauses;
    for (const ScheduledPiece& piece : faults.schedule(frame, trailer)) {
        gotPieces << piece.bytes;
        gotPauses << piece.pauseBeforeMs;
    }
    QCOMPARE(gotPieces, pieces);
    QCOMPARE(gotPauses, pauses);
    // No reply, nothing counted: the next reply is the fourth.
    QVERIFY(faults.schedule({}, trailer).isEmpty());
}

void TestReplyFaults::valueFaults_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QByteArray>("frame");
    // What goes on the line; empty when the reply is dropped.
    QTest::addColumn<QByteArray>("sent");
    // 0x03E8 = 1000.
    const QByteArray startSpeed1000 = rtu("0126040000"
                                          "03E8");
    // 1000 + 5 = 1005 = 0x03ED.
    QTest::newRow("offset up") << QStringList{"query_start_speed=+5"} << startSpeed1000
                               << rtu("0126040000"
                                      "03ED");
    // 5 − 10 = −5, written as the 32-bit two's complement FFFFFFFB.
    QTest::newRow("offset down below zero, signed value")
        << QStringList{"query_absolute_position=-10"} << rtu("01370400000005")
        << rtu("013704FFFFFFFB");
    QTest::newRow("value in its place")
        << QStringList{"query_start_speed=7"} << startSpeed1000 << rtu("01260400000007");
    // The first data byte changes from 00 to 01, and the rest of the value is left unchanged.
    QTest::newRow("one-byte value")
        << QStringList{"query_status=1"} << rtu("013B0400010101") << rtu("013B0401010101");
    QTest::newRow("ASC reply keeps its framing") << QStringList{"query_start_speed=+5"}
                                                 << asc("0126040000"
                                                        "03E8")
                                                 << asc("0126040000"
                                                        "03ED");
    // Neither fault names query_start_speed, so the frame passes unchanged.
    QTest::newRow("other commands pass") << QStringList{"query_max_speed=+5", "drop:query_speed"}
                                         << startSpeed1000 << startSpeed1000;
    QTest::newRow("dashes name it too")
        << QStringList{"drop:query-start-speed"} << startSpeed1000 << QByteArray();
    // The refusal 01 A6 01 04 carries no value to change.
    QTest::newRow("refusal is left alone")
        << QStringList{"query_start_speed=+5"} << rtu("01A60104") << rtu("01A60104");
    QTest::newRow("a reply without a value passes a drop of another")
        << QStringList{"drop:query_start_speed"} << rtu("012000") << rtu("012000");
}

void TestReplyFaults::valueFaults() {
    QFETCH(QStringList, faults);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, sent);
    QList<ValueFault> parsed;
    for (const QString& text : faults) {
        const std::optional<ValueFault> fault = parseValueFault(text);
        // Every text in these rows must parse, and the failure message names the text that did
        // not.
        QVERIFY2(fault, qPrintable(text));
        parsed << *fault;
    }
    // Default FaultOptions leave only the value faults to act on the reply.
    ReplyFaults replies({}, parsed);
    QByteArray got;
    for (const ScheduledPiece& piece : replies.schedule(frame, {})) {
        got += piece.bytes;
    }
    // The bytes are compared as spaced hex text, so a failure prints readable bytes.
    QCOMPARE(got.toHex(' '), sent.toHex(' '));
}

void TestReplyFaults::unreadableValueFaults_data() {
    QTest::addColumn<QString>("text");
    // Every text in these rows must be rejected.
    QTest::newRow("unknown command") << "query_nothing=+1";
    QTest::newRow("reply without a number") << "query_inputs=+1";
    QTest::newRow("value not a number") << "query_speed=fast";
    QTest::newRow("no value") << "query_speed=";
    QTest::newRow("no name") << "=5";
    QTest::newRow("drop of nothing") << "drop:";
    QTest::newRow("neither form") << "query_speed";
}

void TestReplyFaults::unreadableValueFaults() {
    QFETCH(QString, text);
    QVERIFY(!parseValueFault(text));
}

QTEST_GUILESS_MAIN(TestReplyFaults)
#include "tst_replyfaults.moc"
