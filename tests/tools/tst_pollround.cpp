// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/BusScan.h"
#include "tools/PollRound.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace torvane;

// The poll round and the bus scan over a fake line: the test sees each request and answers
// it (or not) by hand.
namespace {

// QByteArray::fromHex skips characters that are not hex, so spaces in the text are harmless.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A frame someone else sends, as the link reads it.
Frame sent(const QByteArray& bytes) {
    return readFrame(bytes, ProtocolMode::Rtu);
}

// PollLink that records every request and, while writes is set, emits frameWritten with the
// request framed in the current mode; the poll round and the scan wait for that notice.
class FakeLink : public PollLink {
public:
    // One sendRequest call, together with its quiet flag.
    struct Sent {
        QByteArray request;
        bool quiet;
    };
    void sendRequest(const QByteArray& request, bool quiet) override {
        // The request is recorded before frameWritten is emitted, so slots on that signal already
        // find it in sent.
        sent.append({request, quiet});
        // With writes false no notice is given, as for a query that never reached the line.
        if (writes) {
            Q_EMIT frameWritten(BuildFrame(request, framing));
        }
    }
    ProtocolMode mode() const override { return framing; }
    bool plcMode() const override { return plc; }
    qint32 baudRate() const override { return baud; }
    bool isOpen() const override { return open; }

    // Byte 1 of the bare request is the command code; the result is 0 while nothing has been sent.
    quint8 lastCode() const { return sent.isEmpty() ? 0 : quint8(sent.last().request[1]); }

    // Every request so far, in order; the fields below are what the link reports, and tests change
    // them before or during a run.
    QList<Sent> sent;
    ProtocolMode framing = ProtocolMode::Rtu;
    bool plc = false;
    bool writes = true;
    bool open = true;
    qint32 baud = 115200;
};

// The reply to `code` from address 1 with a 32-bit value.
QByteArray reply(quint8 code, quint32 value) {
    // Address 1, the code and data length 4, then the value big-endian (1000 gives 00 00 03 E8);
    // BuildFrame appends the RTU CRC.
    QByteArray bytes = hex("01");
    bytes.append(char(code)).append(char(4));
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.append(char(value >> shift));
    }
    return BuildFrame(bytes, ProtocolMode::Rtu);
}

// The reply of the drive at `address` to `code` with a 32-bit value.
QByteArray replyFrom(quint8 address, quint8 code, quint32 value) {
    // Built the same way as reply(), with the address given.
    QByteArray bytes;
    bytes.append(char(address)).append(char(code)).append(char(4));
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.append(char(value >> shift));
    }
    return BuildFrame(bytes, ProtocolMode::Rtu);
}

using Values = QList<qint64>;

} // namespace

// Lets PollQuantity serve as a QTest column and be read back from QSignalSpy arguments.
Q_DECLARE_METATYPE(PollQuantity)

class TestPollRound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registered at run time so that QSignalSpy can record signals that carry PollQuantity.
    void initTestCase() { qRegisterMetaType<PollQuantity>(); }
    void repliesGiveSamples_data();
    void repliesGiveSamples();
    void onlyTheAwaitedReplyIsTaken_data();
    void onlyTheAwaitedReplyIsTaken();
    void followingErrorFromOneRound();
    void roundGoesThroughEveryDriveAndQuantity_data();
    void roundGoesThroughEveryDriveAndQuantity();
    void missingReplyTimesOutAndTheRoundGoesOn();
    void unsentQueryStillTimesOut();
    void framesOfOthersGoBetweenQueries();
    void lateReplyIsTakenButNeverSampled();
    void olderReplyAfterANewerOneIsNotSampled();
    void askingTheSameAgainMakesItsReplyNotLate();
    void timeoutFollowsTheMeasuredRoundTrip_data();
    void timeoutFollowsTheMeasuredRoundTrip();
    void closedPortStopsThePollsAndOpeningResumes();
    void timeoutFollowsTheLineSpeed_data();
    void timeoutFollowsTheLineSpeed();
    void scanFindsAnsweringAddressesAndRestoresSpeed();
    void scanWaitFollowsTheSpeedScanned_data();
    void scanWaitFollowsTheSpeedScanned();
    void scanTakesALateReplyAsADriveFound();
};

void TestPollRound::repliesGiveSamples_data() {
    QTest::addColumn<PollQuantity>("quantity");
    QTest::addColumn<QByteArray>("reply"); // request bytes of the reply, framed by the test
    QTest::addColumn<Values>("values");
    // 0x8000000A comes out as 2147483658, not as a negative number.
    QTest::newRow("speed above 2^31 stays unsigned")
        << PollQuantity::Speed << hex("0136048000000A") << Values{0x8000000A};
    // FFFFFC18 read as a signed 32-bit value is -1000.
    QTest::newRow("absolute position negative")
        << PollQuantity::Absolute << hex("013704FFFFFC18") << Values{-1000};
    QTest::newRow("closed-loop relative")
        << PollQuantity::ClosedLoopRelative << hex("015A0400000064") << Values{100};
    // Only the first data byte decides the motion value: 05 gives 1 and 00 gives 0.
    QTest::newRow("moving") << PollQuantity::MotionStatus << hex("013B0405010101") << Values{1};
    QTest::newRow("at rest") << PollQuantity::MotionStatus << hex("013B0400010101") << Values{0};
    // Each of the five data bytes gives one value, so 01 00 01 02 01 becomes 0 1 0 1 0.
    QTest::newRow("inputs: 1 is at rest, anything else active")
        << PollQuantity::Inputs << hex("0142050100010201") << Values{0, 1, 0, 1, 0};
}

void TestPollRound::repliesGiveSamples() {
    QFETCH(PollQuantity, quantity);
    QFETCH(QByteArray, reply);
    QFETCH(Values, values);
    FakeLink link;
    PollRound round(link);
    round.setQuantities({quantity});
    QSignalSpy samples(&round, &PollRound::sampled);
    round.start();
    // start() sends the first query at once, before any event loop runs.
    QCOMPARE(link.sent.size(), 1);
    // The request is bare (address, poll code, 00), and the link adds the framing.
    QCOMPARE(link.sent[0].request, hex("01") + char(pollCode(quantity)) + hex("00"));
    // The matching reply is taken as the answer and emits one sample straight away.
    QCOMPARE(round.offerReply(readReply(BuildFrame(reply, ProtocolMode::Rtu))), ReplyFate::Answer);
    QCOMPARE(samples.size(), 1);
    // Arguments of sampled: [0] is the quantity, [2] the values and [3] the drive address, which a
    // later test uses.
    QCOMPARE(samples[0][0].value<PollQuantity>(), quantity);
    QCOMPARE(samples[0][2].value<Values>(), values);
}

void TestPollRound::onlyTheAwaitedReplyIsTaken_data() {
    QTest::addColumn<ProtocolMode>("mode");
    QTest::addColumn<bool>("plc");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("samples");
    const auto rtu = [](const char* text) { return BuildFrame(hex(text), ProtocolMode::Rtu); };
    // The round polls the absolute position of address 2, so only address 2 with code 0x37, in the
    // chosen framing and with a valid CRC, is taken.
    QTest::newRow("RTU reply") << ProtocolMode::Rtu << false << rtu("0237040000000A") << true << 1;
    QTest::newRow("other address")
        << ProtocolMode::Rtu << false << rtu("0337040000000A") << false << 0;
    QTest::newRow("other command")
        << ProtocolMode::Rtu << false << rtu("0239040000000A") << false << 0;
    QByteArray broken = rtu("0237040000000A");
    broken[4] = char(0x55);
    QTest::newRow("wrong CRC") << ProtocolMode::Rtu << false << broken << false << 0;
    // 0xB7 is 0x37 with the top bit set; such a failure reply ends the query and the round but
    // gives no sample.
    QTest::newRow("failure reply ends the query without a sample")
        << ProtocolMode::Rtu << false << rtu("02B70103") << true << 0;
    QTest::newRow("ASC reply") << ProtocolMode::Asc << false
                               << BuildFrame(hex("0237040000000A"), ProtocolMode::Asc) << true << 1;
    QTest::newRow("RTU reply while ASC is chosen")
        << ProtocolMode::Asc << false << rtu("0237040000000A") << false << 0;
    // In PLC mode the awaited reply is a register read with function 03, and 0x83 is its
    // exception.
    QTest::newRow("PLC register read reply")
        << ProtocolMode::Rtu << true << rtu("0203040000000A") << true << 1;
    QTest::newRow("PLC exception") << ProtocolMode::Rtu << true << rtu("028302") << true << 0;
}

void TestPollRound::onlyTheAwaitedReplyIsTaken() {
    QFETCH(ProtocolMode, mode);
    QFETCH(bool, plc);
    QFETCH(QByteArray, chunk);
    QFETCH(bool, taken);
    QFETCH(int, samples);
    FakeLink link;
    link.framing = mode;
    link.plc = plc;
    PollRound round(link);
    round.setAddress(2);
    round.setQuantities({PollQuantity::Absolute});
    QSignalSpy sampled(&round, &PollRound::sampled);
    QSignalSpy finished(&round, &PollRound::roundFinished);
    round.start();
    // awaitsReply gives the same verdict as offerReply without taking the reply off the line.
    QCOMPARE(round.awaitsReply(readReply(chunk)), taken);
    QCOMPARE(round.offerReply(readReply(chunk)) == ReplyFate::Answer, taken);
    QCOMPARE(sampled.size(), samples);
    // With one drive and one quantity, taking the reply finishes the round; a reply that is not
    // taken leaves the round open.
    QCOMPARE(finished.size(), taken ? 1 : 0);
    QCOMPARE(round.timeouts(), 0);
}

void TestPollRound::followingErrorFromOneRound() {
    FakeLink link;
    PollRound round(link);
    round.setQuantities({PollQuantity::Speed, PollQuantity::FollowingError});
    QSignalSpy sampled(&round, &PollRound::sampled);
    round.start();
    // One query at a time, in the order of the quantities.
    QCOMPARE(link.lastCode(), 0x36);
    QCOMPARE(round.offerReply(readReply(BuildFrame(hex("013604000003E8"), ProtocolMode::Rtu))),
             ReplyFate::Answer);
    // The following error first asks for the absolute position, 0x37, then for the closed-loop
    // one, 0x58.
    QCOMPARE(link.lastCode(), 0x37);
    QCOMPARE(link.sent.size(), 2);
    QCOMPARE(round.offerReply(readReply(BuildFrame(hex("01370400000190"), ProtocolMode::Rtu))),
             ReplyFate::Answer);
    QCOMPARE(link.lastCode(), 0x58);
    QCOMPARE(round.offerReply(readReply(BuildFrame(hex("0158040000012C"), ProtocolMode::Rtu))),
             ReplyFate::Answer);
    // The positions were asked for the error only: they are not shown themselves.
    QCOMPARE(sampled.size(), 2);
    QCOMPARE(sampled[1][0].value<PollQuantity>(), PollQuantity::FollowingError);
    // The error is the absolute position minus the closed-loop one.
    QCOMPARE(sampled[1][2].value<Values>(), Values{400 - 300});
}

void TestPollRound::roundGoesThroughEveryDriveAndQuantity_data() {
    QTest::addColumn<QList<quint8>>("addresses");
    QTest::addColumn<int>("silent"); // the query of the round left unanswered, -1 for none
    // Query i belongs to drive i / 3 and is the speed, absolute or closed-loop query as i % 3 is
    // 0, 1 or 2; here nothing is silent.
    QTest::newRow("two drives, all answer") << QList<quint8>{1, 2} << -1;
    // Index 4 is the absolute query of address 2.
    QTest::newRow("four drives, one silent in the middle") << QList<quint8>{1, 2, 3, 4} << 4;
    // Index 8 is the closed-loop query of address 200.
    QTest::newRow("drives out of order, the last query silent") << QList<quint8>{7, 3, 200} << 8;
    // Index 0 is the speed query of address 5.
    QTest::newRow("first query silent") << QList<quint8>{5, 6} << 0;
}

void TestPollRound::roundGoesThroughEveryDriveAndQuantity() {
    QFETCH(QList<quint8>, addresses);
    QFETCH(int, silent);
    FakeLink link;
    PollRound round(link);
    round.setAddresses(addresses);
    // A clock that stands still: any period above 0 would hold the next round back.
    round.setClock([] { return qint64(0); });
    // A period of 0 together with the frozen clock lets the next round start without a wait.
    round.setPeriodMs(0);
    // 20 ms keeps the wait for a silent query short.
    round.setTimeoutMs(20);
    round.setQuantities({PollQuantity::Speed, PollQuantity::FollowingError});
    QSignalSpy sampled(&round, &PollRound::sampled);
    QSignalSpy timedOut(&round, &PollRound::timedOut);
    QSignalSpy finished(&round, &PollRound::roundFinished);
    round.start();
    // Every quantity of one drive, then the next drive; the error needs both positions.
    const QList<quint8> codes{0x36, 0x37, 0x58};
    for (int i = 0; i < addresses.size() * codes.size(); ++i) {
        // For example, i = 4 gives drive index 1 and code 0x37.
        const quint8 address = addresses[i / codes.size()];
        const quint8 code = codes[i % codes.size()];
        QCOMPARE(link.sent.size(), i + 1);
        QCOMPARE(link.sent.last().request, QByteArray() + char(address) + char(code) + hex("00"));
        if (i == silent) {
            // The silent query is left to time out, and the round sends the next query by itself.
            QVERIFY(timedOut.wait());
            // timedOut reports the quantity actually asked, in [0], and the address, in [2]: a
            // position query reports Absolute or ClosedLoopAbsolute, never FollowingError.
            const PollQuantity asked[] = {PollQuantity::Speed, PollQuantity::Absolute,
                                          PollQuantity::ClosedLoopAbsolute};
            QCOMPARE(timedOut.last()[0].value<PollQuantity>(), asked[i % codes.size()]);
            QCOMPARE(timedOut.last()[2].value<quint8>(), address);
        } else {
            // Positions: the closed loop trails by the drive's address.
            const quint32 value = code == 0x58 ? 1000u * address - address : 1000u * address;
            QCOMPARE(round.offerReply(readReply(replyFrom(address, code, value))),
                     ReplyFate::Answer);
        }
    }
    // Exactly one round has finished, though the loop answered or timed out every query.
    QCOMPARE(finished.size(), 1);
    // At a period of 0 the next round's first query goes out at the next turn of the loop.
    QCoreApplication::processEvents();
    QCOMPARE(link.sent.size(), addresses.size() * codes.size() + 1);
    // The next round starts again with the first drive's speed query.
    QCOMPARE(link.sent.last().request, QByteArray() + char(addresses[0]) + hex("3600"));
    // Stopping here keeps the new query from timing out during the checks below.
    round.stop();

    QList<std::pair<quint8, PollQuantity>> expected;
    QList<std::pair<quint8, PollQuantity>> got;
    for (int a = 0; a < addresses.size(); ++a) {
        // A drive's speed sample is expected unless its speed query, at index 3a, was the silent
        // one.
        if (silent != a * codes.size()) {
            expected << std::pair(addresses[a], PollQuantity::Speed);
        }
    }
    for (int a = 0; a < addresses.size(); ++a) {
        // The error needs both positions, so a drive gets no error sample if its query at 3a+1 or
        // 3a+2 was silent; the list holds all speed samples first, and the comparison below
        // requires that order.
        const bool bothPositions = silent != a * codes.size() + 1 && silent != a * codes.size() + 2;
        if (bothPositions) {
            expected << std::pair(addresses[a], PollQuantity::FollowingError);
        }
    }
    for (const QList<QVariant>& sample : std::as_const(sampled)) {
        const auto quantity = sample[0].value<PollQuantity>();
        const auto address = sample[3].value<quint8>();
        got << std::pair(address, quantity);
        const qint64 value = sample[2].value<Values>().first();
        // A speed reads 1000 times the address, and a following error reads the address itself.
        QCOMPARE(value, quantity == PollQuantity::Speed ? 1000 * address : address);
    }
    QCOMPARE(got, expected);
    // There is one timeout when one query was silent, and none otherwise.
    QCOMPARE(round.timeouts(), silent < 0 ? 0 : 1);
}

void TestPollRound::missingReplyTimesOutAndTheRoundGoesOn() {
    FakeLink link;
    PollRound round(link);
    round.setTimeoutMs(200);
    round.setPeriodMs(10);
    round.setQuantities({PollQuantity::Absolute, PollQuantity::Relative});
    QSignalSpy timedOut(&round, &PollRound::timedOut);
    QSignalSpy sampled(&round, &PollRound::sampled);
    round.start();
    // The absolute query gets no reply and times out, after which the round asks for the relative
    // position, 0x39.
    QVERIFY(timedOut.wait());
    QCOMPARE(timedOut[0][0].value<PollQuantity>(), PollQuantity::Absolute);
    QCOMPARE(link.lastCode(), 0x39);
    QCOMPARE(round.offerReply(readReply(BuildFrame(hex("01390400000005"), ProtocolMode::Rtu))),
             ReplyFate::Answer);
    // A late reply to a query given up on is not taken for another one.
    QTRY_COMPARE(link.sent.size(), 3);
    QCOMPARE(link.lastCode(), 0x37);
    // The same relative reply again does not count as the answer to the absolute query.
    QCOMPARE(round.offerReply(readReply(BuildFrame(hex("01390400000005"), ProtocolMode::Rtu))),
             ReplyFate::Other);
    QCOMPARE(sampled.size(), 1);
    QCOMPARE(round.timeouts(), 1);
    round.stop();
    // 250 ms is longer than the 200 ms timeout: a stopped round sends nothing more and times out
    // nothing more.
    QTest::qWait(250);
    QCOMPARE(link.sent.size(), 3);
    QCOMPARE(timedOut.size(), 1);
}

void TestPollRound::unsentQueryStillTimesOut() {
    FakeLink link;
    // No frameWritten notice follows the query, yet it still times out after 10 ms.
    link.writes = false;
    PollRound round(link);
    round.setTimeoutMs(10);
    round.setQuantities({PollQuantity::Speed});
    QSignalSpy timedOut(&round, &PollRound::timedOut);
    round.start();
    QTRY_COMPARE(timedOut.size(), 1);
    // Its written notice may only be slow (a busy computer): the drive's answer after the wait
    // is still its reply, taken off the line as late.
    round.stop();
    // Once the query has been given up on, the drive's reply to it is Late, not Other.
    QCOMPARE(round.offerReply(readReply(reply(pollCode(PollQuantity::Speed), 100))),
             ReplyFate::Late);
}

void TestPollRound::framesOfOthersGoBetweenQueries() {
    FakeLink link;
    PollRound round(link);
    round.setQuantities({PollQuantity::Absolute, PollQuantity::Relative});
    QStringList order;
    // While the round is not polling, holdForLater returns false, the caller sends at once and the
    // callback is never used.
    QVERIFY(!round.holdForLater(sent(hex("01360000")), [] {})); // not polling: goes at once
    round.start();
    // While a query is in flight, the frame with code 0x26 is held and its callback is kept for
    // later.
    QVERIFY(round.holdForLater(sent(BuildFrame(hex("012600"), ProtocolMode::Rtu)),
                               [&] { order << QStringLiteral("button"); }));
    // A stop is never held.
    QVERIFY(!round.holdForLater(sent(BuildFrame(hex("013C00"), ProtocolMode::Rtu)), [] {}));
    QVERIFY(order.isEmpty());
    QCOMPARE(round.offerReply(readReply(BuildFrame(hex("01370400000001"), ProtocolMode::Rtu))),
             ReplyFate::Answer);
    // The held callback runs once the awaited reply to 0x37 has been taken.
    QCOMPARE(order, QStringList{QStringLiteral("button")});
    // The next query waits for the button's reply, which is not the poller's to take.
    QCOMPARE(link.sent.size(), 1);
    // The reply to 0x26 is Other; only after it does the relative query, 0x39, go out.
    QCOMPARE(round.offerReply(readReply(BuildFrame(hex("012604000001F4"), ProtocolMode::Rtu))),
             ReplyFate::Other);
    QCOMPARE(link.lastCode(), 0x39);
}

void TestPollRound::lateReplyIsTakenButNeverSampled() {
    FakeLink link;
    PollRound round(link);
    qint64 now = 0;
    // A clock set by hand, so the late reply's round trip comes out as exactly 200.
    round.setClock([&] { return now; });
    round.setQuantities({PollQuantity::Absolute, PollQuantity::Relative});
    QSignalSpy timedOut(&round, &PollRound::timedOut);
    QSignalSpy sampled(&round, &PollRound::sampled);
    round.start();
    // Before any trip has been measured, the timeout is the line-speed value, 31 ms at 115200 RTU
    // according to the table below.
    QCOMPARE(round.timeoutMs(), QueryExchange::replyTimeoutMs(115200, ProtocolMode::Rtu));
    // The timeout runs in real time, while the hand-set clock still reads 0.
    QVERIFY(timedOut.wait());
    QCOMPARE(link.lastCode(), 0x39);
    // The position comes while the next query waits: taken off the line, never a sample.
    now += 200;
    const QByteArray late = reply(0x37, 10000);
    // A late reply counts in lateReplies, not as a timeout, and gives no sample.
    QCOMPARE(round.offerReply(readReply(late)), ReplyFate::Late);
    QCOMPARE(round.lateReplies(), 1);
    QCOMPARE(round.timeouts(), 1);
    QCOMPARE(sampled.size(), 0);
    // Its round trip is measured all the same: the timeout makes room for it.
    QCOMPARE(round.timeoutMs(), 3 * 200);
    // Each query given up on answers for one reply.
    QCOMPARE(round.offerReply(readReply(late)), ReplyFate::Other);
    round.stop();
}

void TestPollRound::olderReplyAfterANewerOneIsNotSampled() {
    FakeLink link;
    PollRound round(link);
    round.setTimeoutMs(200);
    round.setPeriodMs(10);
    round.setQuantities({PollQuantity::Absolute, PollQuantity::Relative});
    QSignalSpy timedOut(&round, &PollRound::timedOut);
    QSignalSpy sampled(&round, &PollRound::sampled);
    round.start();
    QVERIFY(timedOut.wait());
    // The relative query is answered after the absolute one has timed out.
    QCOMPARE(round.offerReply(readReply(reply(0x39, 5))), ReplyFate::Answer);
    // The next round asks for the position again and is answered first.
    QTRY_COMPARE(link.sent.size(), 3);
    QCOMPARE(link.lastCode(), 0x37);
    // 54000 answers the current absolute query and becomes a sample.
    QCOMPARE(round.offerReply(readReply(reply(0x37, 54000))), ReplyFate::Answer);
    // The first round's absolute reply arrives after the newer one: it is Late and gives no
    // sample.
    QCOMPARE(round.offerReply(readReply(reply(0x37, 10000))), ReplyFate::Late);
    QCOMPARE(sampled.size(), 2);
    QCOMPARE(sampled[1][2].value<Values>(), Values{54000});
    round.stop();
}

void TestPollRound::askingTheSameAgainMakesItsReplyNotLate() {
    FakeLink link;
    PollRound round(link);
    round.setQuantities({PollQuantity::Absolute});
    QSignalSpy timedOut(&round, &PollRound::timedOut);
    round.start();
    // Once the query times out and the round stops, the absolute query has been given up on.
    QVERIFY(timedOut.wait());
    round.stop();
    // A button asks the same driver the same thing: the reply is the button's.
    QVERIFY(!round.holdForLater(sent(BuildFrame(hex("013700"), ProtocolMode::Rtu)), [] {}));
    // The reply belongs to the button's request, so it is Other rather than Late.
    QCOMPARE(round.offerReply(readReply(reply(0x37, 7))), ReplyFate::Other);
}

void TestPollRound::timeoutFollowsTheMeasuredRoundTrip_data() {
    QTest::addColumn<QList<int>>("roundTrips");
    QTest::addColumn<int>("timeout");
    // With no measured trips, the timeout is the line-speed value.
    QTest::newRow("none yet: the line's speed")
        << QList<int>{} << QueryExchange::replyTimeoutMs(115200, ProtocolMode::Rtu);
    // The median of 1 ms times 3 is 3, which is raised to the 30 ms floor.
    QTest::newRow("fast replies: 30 ms at least") << QList<int>{1, 0, 2} << 30;
    // The median of 30 times 3 is 90.
    QTest::newRow("three times the median") << QList<int>{20, 50, 30} << 90;
    // The median of 10, 10, 900, 10 and 10 is 10, which gives 30.
    QTest::newRow("one slow reply does not move it") << QList<int>{10, 10, 900, 10, 10} << 30;
    // Twenty 10 ms trips are followed by eight 100 ms trips; the older trips drop out, the median
    // becomes 100 and the timeout 300.
    QList<int> slower(20, 10);
    slower << QList<int>(8, 100);
    QTest::newRow("only the recent replies count") << slower << 300;
}

void TestPollRound::timeoutFollowsTheMeasuredRoundTrip() {
    QFETCH(QList<int>, roundTrips);
    QFETCH(int, timeout);
    FakeLink link;
    PollRound round(link);
    qint64 now = 0;
    round.setClock([&] { return now; });
    // With the shortest period, the next query follows the answer soon.
    round.setPeriodMs(PollRound::kMinPeriodMs);
    round.setQuantities({PollQuantity::Absolute});
    QSignalSpy asked(&link, &PollLink::frameWritten);
    round.start();
    for (const int trip : roundTrips) {
        now += trip;
        // The reply arrives exactly trip milliseconds after its query by the hand-set clock.
        QCOMPARE(round.offerReply(readReply(reply(0x37, 1))), ReplyFate::Answer);
        // Answered at once, before its timeout.
        QVERIFY(asked.wait());
    }
    // The timeout as it stands after the last measured trip.
    QCOMPARE(round.timeoutMs(), timeout);
    round.stop();
}

void TestPollRound::closedPortStopsThePollsAndOpeningResumes() {
    FakeLink link;
    PollRound round(link);
    round.setPeriodMs(PollRound::kMinPeriodMs);
    round.setQuantities({PollQuantity::Absolute});
    round.start();
    QCOMPARE(link.sent.size(), 1);
    // The link reports itself closed before closed() is emitted.
    link.open = false;
    Q_EMIT link.closed();
    // The query in flight is given up on without a timeout, and nothing more is asked.
    QTest::qWait(4 * round.timeoutMs());
    QCOMPARE(link.sent.size(), 1);
    // No timeout is counted for the query that was given up on, and the round stays running.
    QCOMPARE(round.timeouts(), 0);
    QVERIFY(round.isRunning());
    link.open = true;
    Q_EMIT link.opened();
    // opened() sends the next query synchronously.
    QCOMPARE(link.sent.size(), 2);
    QCOMPARE(round.offerReply(readReply(reply(0x37, 1))), ReplyFate::Answer);
    // After the answer, polling carries on by itself.
    QTRY_VERIFY(link.sent.size() > 2);

    // Started while the port is closed, polling waits for it.
    round.stop();
    link.open = false;
    Q_EMIT link.closed();
    const qsizetype sent = link.sent.size();
    round.start();
    QTest::qWait(50);
    // While the port is closed, nothing is sent for 50 ms after start().
    QCOMPARE(link.sent.size(), sent);
    link.open = true;
    Q_EMIT link.opened();
    // Opening the port sends the first query at once.
    QCOMPARE(link.sent.size(), sent + 1);
    round.stop();
}

void TestPollRound::timeoutFollowsTheLineSpeed_data() {
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<ProtocolMode>("mode");
    QTest::addColumn<int>("timeout");
    // 30 ms at least; the RTU reply is 10 characters and the ASC one 21.
    QTest::newRow("115200 RTU") << 115200 << ProtocolMode::Rtu << 30 + 1;
    // 100 bits at 9600 take 10.4 ms, rounded up to 11.
    QTest::newRow("9600 RTU") << 9600 << ProtocolMode::Rtu << 30 + 11;
    // 3 characters at 2400 take 12.5 ms, plus 20 is 32.5, rounded to 33, above the floor; the
    // reply's 100 bits take 41.7 ms, rounded to 42.
    QTest::newRow("2400 RTU: 3 characters + 20 ms") << 2400 << ProtocolMode::Rtu << 33 + 42;
    // 30 bits at 300 baud take 100 ms, plus 20 is 120; the 210 bits of the ASC reply take 700 ms.
    QTest::newRow("300 ASC") << 300 << ProtocolMode::Asc << 120 + 700;
}

void TestPollRound::timeoutFollowsTheLineSpeed() {
    QFETCH(qint32, baud);
    QFETCH(ProtocolMode, mode);
    QFETCH(int, timeout);
    QCOMPARE(QueryExchange::replyTimeoutMs(baud, mode), timeout);
}

void TestPollRound::scanFindsAnsweringAddressesAndRestoresSpeed() {
    FakeLink link;
    link.baud = 9600;
    QList<qint32> speedsSet;
    // The speed setter records each speed, switches the link to it and reports success.
    BusScan scan(link, [&](qint32 speed) {
        speedsSet << speed;
        link.baud = speed;
        return true;
    });
    scan.setTimeoutMs(100);
    QSignalSpy found(&scan, &BusScan::found);
    QSignalSpy finished(&scan, &BusScan::finished);
    // A first address of 0 and an empty speed list are both refused, and neither sends anything.
    QVERIFY(!scan.start({19200}, 0, 3));
    QVERIFY(!scan.start({}, 1, 3));
    QVERIFY(scan.start({19200, 38400}, 1, 3));
    QCOMPARE(link.sent.size(), 1);
    // The handshake code 0x20 goes first to address 1 at the first speed.
    QCOMPARE(link.sent[0].request, hex("012000"));
    QTRY_COMPARE(link.sent.size(), 2);
    // Address 2's reply is taken while its query is awaited.
    QVERIFY(scan.offerReply(readReply(BuildFrame(hex("022000"), ProtocolMode::Rtu))));
    QTRY_COMPARE(finished.size(), 1);
    // Every address is asked at both speeds, 2 × 3 = 6 queries.
    QCOMPARE(link.sent.size(), 6);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0][0].toInt(), 2);
    // found carries the address and the speed it answered at.
    QCOMPARE(found[0][1].toInt(), 19200);
    // Each scanned speed is set in turn, then the starting 9600 is set again.
    QCOMPARE(speedsSet, (QList<qint32>{19200, 38400, 9600}));
    // A scan that ran to its end reports false.
    QCOMPARE(finished[0][0].toBool(), false);
}

void TestPollRound::scanWaitFollowsTheSpeedScanned_data() {
    QTest::addColumn<ProtocolMode>("mode");
    QTest::addColumn<bool>("plc");
    QTest::addColumn<QList<qint32>>("speeds");
    QTest::addColumn<QList<int>>("waits");
    // Request and reply (5 characters each, 11 in ASC; an 8-character register read in PLC
    // mode) and 5 characters of reply delay, whole ms up.
    QTest::newRow("RTU, each speed its own")
        << ProtocolMode::Rtu << false << QList<qint32>{2400, 9600, 57600} << QList<int>{63, 16, 3};
    // 11 + 11 + 5 = 27 characters, 270 bits at 9600: 28.1 ms, rounded up to 29.
    QTest::newRow("ASC") << ProtocolMode::Asc << false << QList<qint32>{9600} << QList<int>{29};
    // The ASC choice is ignored here: 8 + 5 + 5 = 18 characters, 180 bits at 9600, 18.75 ms,
    // rounded up to 19.
    QTest::newRow("PLC mapping reads registers in RTU")
        << ProtocolMode::Asc << true << QList<qint32>{9600} << QList<int>{19};
}

void TestPollRound::scanWaitFollowsTheSpeedScanned() {
    QFETCH(ProtocolMode, mode);
    QFETCH(bool, plc);
    QFETCH(QList<qint32>, speeds);
    QFETCH(QList<int>, waits);
    FakeLink link;
    link.framing = mode;
    link.plc = plc;
    link.baud = 115200;
    BusScan scan(link, [&](qint32 speed) {
        link.baud = speed;
        return true;
    });
    QSignalSpy finished(&scan, &BusScan::finished);
    // The speed and the wait as each query goes out.
    QList<qint32> speedsAsked;
    QList<int> waitsAsked;
    // Each written notice records the link speed and the scan wait at the moment the query is
    // sent.
    connect(&link, &PollLink::frameWritten, this, [&] {
        speedsAsked << link.baud;
        waitsAsked << scan.waitMs();
    });
    // The scan covers only address 247, so one query goes out per speed.
    QVERIFY(scan.start(speeds, 247, 247));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(speedsAsked, speeds);
    QCOMPARE(waitsAsked, waits);
    // 247 is 0xF7.
    QCOMPARE(link.sent.last().request, hex("F72000"));
}

void TestPollRound::scanTakesALateReplyAsADriveFound() {
    FakeLink link;
    link.baud = 9600;
    BusScan scan(link, [&](qint32 speed) {
        link.baud = speed;
        return true;
    });
    QSignalSpy found(&scan, &BusScan::found);
    QSignalSpy finished(&scan, &BusScan::finished);
    // Address 6 is given up on at once, 7 is waited for as long as the test needs.
    scan.setTimeoutMs(1);
    // progressed(done) fires after each address is finished, and the timeout set there applies to
    // the next address: 60000 ms for 7 once 6 is done, and 1 ms for 8.
    connect(&scan, &BusScan::progressed, this, [&scan, this](int done) {
        scan.setTimeoutMs(done == 1 ? 60000 : 1);
        // The last address, given up on, answers just after: before the scan ends.
        if (done == 3) {
            // Queued on the event loop, so 8's reply is offered after it has been given up on but
            // before the scan ends.
            QTimer::singleShot(0, this, [&scan] {
                QVERIFY(scan.offerReply(readReply(BuildFrame(hex("082000"), ProtocolMode::Rtu))));
            });
        }
    });
    QVERIFY(scan.start({9600}, 6, 8));
    QTRY_COMPARE(link.sent.size(), 2);
    // Address 6 answers while 7 is asked: a drive all the same, and 7 is still waited for.
    QVERIFY(scan.offerReply(readReply(BuildFrame(hex("062000"), ProtocolMode::Rtu))));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0][0].toInt(), 6);
    QCOMPARE(found[0][1].toInt(), 9600);
    // No new query goes out, because 7 is still being waited for.
    QCOMPARE(link.sent.size(), 2);
    // 7 answers in time and is found, and the scan moves on to 8.
    QVERIFY(scan.offerReply(readReply(BuildFrame(hex("072000"), ProtocolMode::Rtu))));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[1][0].toInt(), 7);
    QTRY_COMPARE(finished.size(), 1);
    // 8's late reply also counts as a drive found.
    QCOMPARE(found.size(), 3);
    QCOMPARE(found[2][0].toInt(), 8);
    // One query went out for each of the addresses 6, 7 and 8.
    QCOMPARE(link.sent.size(), 3);
}

QTEST_GUILESS_MAIN(TestPollRound)
#include "tst_pollround.moc"
