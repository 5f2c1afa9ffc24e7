// SPDX-License-Identifier: GPL-3.0-or-later
#include "WireFrames.h"
#include "link/ReplyGatherer.h"
#include "link/SessionClock.h"

#include <algorithm>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace torvane;

namespace {

// Feeds the pieces and returns the replies handed on, gap flush included.
QList<Frame> gatherFrames(const QList<QByteArray>& pieces, bool plcMode = false) {
    // A fresh gatherer per call, so no held bytes or running timer carry over from one row to the
    // next.
    ReplyGatherer gatherer;
    gatherer.setPlcMode(plcMode);
    QList<Frame> replies;
    QObject::connect(&gatherer, &ReplyGatherer::replyReady,
                     [&replies](const Frame& reply) { replies << reply; });
    for (const QByteArray& piece : pieces) {
        gatherer.feed(piece);
    }
    // qWait runs the event loop past the silence gap with a 30 ms margin. Whatever the gatherer
    // still holds when input stops, such as noise or text cut short, is then flushed by its timer
    // and lands in the list too.
    QTest::qWait(gatherer.gapMs() + 30);
    return replies;
}

// Same as gatherFrames, but keeps only each reply's raw bytes.
QList<QByteArray> gather(const QList<QByteArray>& pieces, bool plcMode = false) {
    QList<QByteArray> replies;
    for (const Frame& reply : gatherFrames(pieces, plcMode)) {
        replies << reply.bytes;
    }
    return replies;
}

// Cuts the stream at ascending offsets; "abcdef" with {2, 4} gives "ab", "cd", "ef". A repeated
// cut or a cut at 0 gives an empty piece, which callers feed as it is.
QList<QByteArray> split(const QByteArray& stream, const QList<int>& cuts) {
    QList<QByteArray> pieces;
    int from = 0;
    for (const int cut : cuts) {
        pieces << stream.mid(from, cut - from);
        from = cut;
    }
    pieces << stream.mid(from);
    return pieces;
}

} // namespace

// Each _data slot fills rows that the slot of the same name then runs once per row.
class TestReplyGatherer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyChunkingGivesTheSameReplies_data();
    void everyChunkingGivesTheSameReplies();
    void streamsOfWellFormedReplies_data();
    void streamsOfWellFormedReplies();
    void plcModeLengths();
    void gapFollowsLineSpeed();
    void neverMoreThan512();
    void replyTimeIsItsFirstRead();
    void readsCloserThanTheGapKeepAReplyWhole();
    void handsOnTheChecksumVerdict_data();
    void handsOnTheChecksumVerdict();
};

// Each row lists replies whose concatenation is the stream, and the gatherer must hand back
// exactly those pieces.
void TestReplyGatherer::everyChunkingGivesTheSameReplies_data() {
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<bool>("plcMode");
    const QByteArray speed = rtu("0126040000"
                                 "03E8");
    const QByteArray status = rtu("013B0400010101");
    const QByteArray ack = rtu("012000");
    const QByteArray failure = rtu("01A60104");
    QByteArray flipped = speed;
    // Toggling the low bit of the last byte spoils the checksum, so this reply can only come out
    // when the line goes quiet.
    flipped[flipped.size() - 1] = char(flipped.back() ^ 0x01);
    QTest::newRow("one reply") << QList<QByteArray>{speed} << false;
    QTest::newRow("two replies") << QList<QByteArray>{speed, status} << false;
    QTest::newRow("three replies") << QList<QByteArray>{ack, speed, failure} << false;
    // The two noise bytes are expected as a reply of their own, ahead of the real one.
    QTest::newRow("garbage before a reply")
        << QList<QByteArray>{QByteArray("\xFF\x00", 2), speed} << false;
    QTest::newRow("flipped CRC bit") << QList<QByteArray>{flipped} << false;
    QTest::newRow("ASC replies") << QList<QByteArray>{QByteArray(":012000DF\r\n"),
                                                      QByteArray(":0126040000"
                                                                 "03E8"
                                                                 "EA\r\n")}
                                 << false;
    // ASC text straight after an RTU frame must be split where the RTU frame ends.
    QTest::newRow("ASC after RTU") << QList<QByteArray>{ack, QByteArray(":012000DF\r\n")} << false;
    // Inside these a whole frame turns up further along before the front one is complete.
    QTest::newRow("absolute position 12289")
        << QList<QByteArray>{QByteArray::fromHex("01370400003001"
                                                 "2B87")}
        << false;
    QTest::newRow("PLC reply with a frame inside")
        << QList<QByteArray>{QByteArray::fromHex("000005FFFF000000"
                                                 "645E")}
        << true;
    // 0x3A is ':' and the data holds CR and LF, so these RTU frames look like the start and end of
    // ASC text; they must still come out as the two RTU frames.
    QTest::newRow("RTU from address 3A holding LF and CR")
        << QList<QByteArray>{rtu("3A26040A0D0A0D"), rtu("3A200000")} << false;
}

// Every chunking must give the same list: the whole stream, one byte at a time, and each two-piece
// split. A 10-byte stream gives 1 + 1 + 9 = 11 chunkings.
void TestReplyGatherer::everyChunkingGivesTheSameReplies() {
    QFETCH(QList<QByteArray>, replies);
    QFETCH(bool, plcMode);
    const QByteArray stream = replies.join();
    QList<QList<QByteArray>> chunkings;
    chunkings << QList<QByteArray>{stream};
    QList<QByteArray> bytes;
    for (const char c : stream) {
        bytes << QByteArray(1, c);
    }
    chunkings << bytes;
    for (int cut = 1; cut < stream.size(); ++cut) {
        chunkings << split(stream, {cut});
    }
    for (const QList<QByteArray>& pieces : chunkings) {
        ReplyGatherer gatherer;
        gatherer.setPlcMode(plcMode);
        QList<QByteArray> got;
        connect(&gatherer, &ReplyGatherer::replyReady,
                [&got](const Frame& reply) { got << reply.bytes; });
        for (const QByteArray& piece : pieces) {
            gatherer.feed(piece);
        }
        // Well-formed frames come out during feed. The event loop is run, for up to 200 ms, only
        // when something is still held, such as a reply with a bad CRC that waits for the silence
        // flush.
        if (got.join() != stream) {
            QTRY_COMPARE_WITH_TIMEOUT(got.join(), stream, 200);
        }
        // Comparing lists rather than joined bytes also checks where each reply was cut.
        QCOMPARE(got, replies);
    }
}

// Well-formed replies, cut anywhere and fed faster than the silence gap, come out as exactly
// those replies, without waiting for the gap.
void TestReplyGatherer::streamsOfWellFormedReplies_data() {
    QTest::addColumn<bool>("plcMode");
    QTest::newRow("driver replies, RTU and ASC") << false;
    QTest::newRow("PLC replies") << true;
}

void TestReplyGatherer::streamsOfWellFormedReplies() {
    QFETCH(bool, plcMode);
    // A fixed seed per mode makes each round reproducible; the failure message names the round and
    // the stream.
    QRandomGenerator random(plcMode ? 20261212 : 12122026);
    // Bytes that look like framing turn up often: ":", CR, LF, and hex digits.
    const QByteArray tricky = QByteArrayLiteral(":\r\n0A\x00\xFF");
    const auto someByte = [&] {
        return random.bounded(3) == 0 ? tricky[random.bounded(int(tricky.size()))]
                                      : char(random.bounded(256));
    };
    const auto someAddress = [&] {
        // One address in three is 0x3A, ':', so RTU frames often begin like ASC text.
        return char(random.bounded(3) == 0 ? 0x3A : random.bounded(256));
    };
    const auto someData = [&](int maxLength) {
        QByteArray data;
        for (int n = random.bounded(maxLength + 1); n > 0; --n) {
            data.append(someByte());
        }
        return data;
    };
    const auto driverReply = [&] {
        QByteArray request;
        request.append(someAddress());
        // One function code in four has its top bit set (0xA0 to 0xEF); the rest lie from 0x20 to
        // 0x64.
        request.append(char(random.bounded(4) == 0 ? 0xA0 + random.bounded(0x50)
                                                   : 0x20 + random.bounded(0x45)));
        const QByteArray data = someData(8);
        // The byte after the function code counts the data bytes that follow, 0 to 8.
        request.append(char(data.size()));
        request.append(data);
        // A coin toss picks RTU with a CRC or ASC text for each reply, so one stream mixes both
        // framings.
        return random.bounded(2) == 0 ? withReferenceCrc(request) : asReferenceAsc(request);
    };
    const auto plcReply = [&] {
        QByteArray reply;
        reply.append(someAddress());
        // PLC replies take three shapes, each with a length the gatherer can know: 0x03 with a
        // byte count, 0x10 with exactly four bytes, or 0x83/0x90 with one byte.
        switch (random.bounded(3)) {
        case 0: {
            reply.append('\x03');
            const QByteArray data = someData(8);
            reply.append(char(data.size()));
            reply.append(data);
            break;
        }
        case 1:
            reply.append('\x10');
            for (int n = 0; n < 4; ++n) {
                reply.append(someByte());
            }
            break;
        default:
            reply.append(char(random.bounded(2) == 0 ? 0x83 : 0x90));
            reply.append(someByte());
            break;
        }
        return withReferenceCrc(reply);
    };
    for (int round = 0; round < 2000; ++round) {
        QList<QByteArray> replies;
        for (int n = 1 + random.bounded(5); n > 0; --n) {
            replies << (plcMode ? plcReply() : driverReply());
        }
        const QByteArray stream = replies.join();
        QList<int> cuts;
        // Zero to five cuts, drawn from 0 to size - 1 and sorted for split. Repeats and 0 give
        // empty pieces.
        for (int n = random.bounded(6); n > 0; --n) {
            cuts << random.bounded(int(stream.size()));
        }
        std::sort(cuts.begin(), cuts.end());
        ReplyGatherer gatherer;
        gatherer.setPlcMode(plcMode);
        QList<QByteArray> got;
        connect(&gatherer, &ReplyGatherer::replyReady,
                [&got](const Frame& reply) { got << reply.bytes; });
        // No wait follows the feeds, so well-formed replies must be out by the time the last piece
        // has been fed.
        for (const QByteArray& piece : split(stream, cuts)) {
            gatherer.feed(piece);
        }
        QVERIFY2(got == replies, qPrintable(QStringLiteral("round %1: %2")
                                                .arg(round)
                                                .arg(QString::fromLatin1(stream.toHex(' ')))));
    }
}

void TestReplyGatherer::plcModeLengths() {
    // With the two-byte CRC, the read reply is 9 bytes, the write reply 8 and the exception 5, 22
    // in all.
    const QByteArray read = rtu("010304000003E8");
    const QByteArray write = rtu("0110040D0002");
    const QByteArray exception = rtu("018302");
    const QByteArray stream = read + write + exception;
    // The cut at 3 falls just after the read reply's byte count, and the cut at 11 falls two bytes
    // into the write reply, since the read reply ends at 9. Lengths must therefore come from the
    // function codes, not from read boundaries.
    QCOMPARE(gather(split(stream, {3, 11}), true), (QList<QByteArray>{read, write, exception}));
}

void TestReplyGatherer::gapFollowsLineSpeed() {
    // The expected gap grows as the line slows: 20 ms at 115200 baud, 117 ms at 300.
    ReplyGatherer gatherer;
    gatherer.setBaudRate(115200);
    QCOMPARE(gatherer.gapMs(), 20);
    gatherer.setBaudRate(300);
    QCOMPARE(gatherer.gapMs(), 117);
}

void TestReplyGatherer::neverMoreThan512() {
    // 1300 bytes that hold no frame come out in pieces of at most 512: 512 + 512 + 276 = 1300.
    const QList<QByteArray> replies = gather({QByteArray(1300, '\x55')});
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies[0].size(), 512);
    QCOMPARE(replies[1].size(), 512);
    QCOMPARE(replies[2].size(), 276);
}

void TestReplyGatherer::replyTimeIsItsFirstRead() {
    const QByteArray first = rtu("0126040000"
                                 "03E8");
    const QByteArray second = rtu("012000");
    ReplyGatherer gatherer;
    QList<qint64> times;
    // replyStartedAt is read inside the signal, so it must describe the reply being emitted at
    // that moment.
    QObject::connect(&gatherer, &ReplyGatherer::replyReady,
                     [&] { times << gatherer.replyStartedAt(); });
    const qint64 beforeFirstRead = SessionClock::now();
    gatherer.feed(first.left(3));
    // qSleep blocks without running events, so no gap timer can flush the three bytes. The 3 ms
    // only keep the two read times apart.
    QTest::qSleep(3);
    const qint64 beforeSecondRead = SessionClock::now();
    // The rest of the first reply and all of the second in one read.
    gatherer.feed(first.mid(3) + second);
    // Both replies were emitted within the second feed, without the event loop running.
    QCOMPARE(times.size(), 2);
    // The first reply is stamped with its first read, although it was completed in the second.
    QVERIFY(times[0] >= beforeFirstRead && times[0] < beforeSecondRead);
    QVERIFY(times[1] >= beforeSecondRead);
}

// The reply takes longer than the gap to come in, but no pause within it is that long.
void TestReplyGatherer::readsCloserThanTheGapKeepAReplyWhole() {
    const QByteArray reply = rtu("0126040000"
                                 "03E8");
    ReplyGatherer gatherer;
    // At 300 baud the gap is 117 ms, so each pause is 117 * 2 / 5 = 46 ms in integer arithmetic.
    // Three pauses make 138 ms, longer than the gap, while no single pause reaches it.
    gatherer.setBaudRate(300);
    QList<QByteArray> got;
    QObject::connect(&gatherer, &ReplyGatherer::replyReady,
                     [&got](const Frame& chunk) { got << chunk.bytes; });
    const QList<QByteArray> pieces = split(reply, {2, 4, 6});
    for (const QByteArray& piece : pieces) {
        gatherer.feed(piece);
        // No pause follows the last piece; the complete frame should already be out.
        if (&piece != &pieces.last()) {
            QTest::qWait(gatherer.gapMs() * 2 / 5);
        }
    }
    QCOMPARE(got, QList<QByteArray>{reply});
}

// What comes out is read once: its framing, checksum verdict and request are what the
// decoder, the capture and the CLI take.
void TestReplyGatherer::handsOnTheChecksumVerdict_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("bytes");
    QTest::addColumn<QList<int>>("framings"); // 0 RTU, 1 ASC
    QTest::addColumn<QList<int>>("checks");   // 0 right, 1 wrong, 2 short
    QTest::addColumn<QList<QByteArray>>("requests");
    const QByteArray speed = rtu("012604000003E8");
    QByteArray flipped = speed;
    flipped[flipped.size() - 1] = char(flipped.back() ^ 0x01);
    QByteArray ascBroken = asc("012604000003E8");
    // One hex character of the text is overwritten, so the LRC no longer fits.
    ascBroken[5] = 'F';
    // Its length byte says five data bytes, its CRC is right over the four it has.
    const QByteArray shortOfItsLength = rtu("012605000003E8");
    // The request is the address, function and data without the checksum, the same bytes for an
    // RTU reply and its ASC form.
    QTest::newRow("RTU reply") << speed << QList<QByteArray>{speed} << QList<int>{0}
                               << QList<int>{0} << QList<QByteArray>{hex("012604000003E8")};
    QTest::newRow("ASC reply") << asc("012604000003E8") << QList<QByteArray>{asc("012604000003E8")}
                               << QList<int>{1} << QList<int>{0}
                               << QList<QByteArray>{hex("012604000003E8")};
    QTest::newRow("ASC reply with a wrong LRC")
        << ascBroken << QList<QByteArray>{ascBroken} << QList<int>{1} << QList<int>{1}
        << QList<QByteArray>{{}};
    // ':0126' without an end of line is held until the silence flush and comes out as ASC with a
    // Wrong check, not Short.
    QTest::newRow("ASC text cut short by silence")
        << QByteArray(":0126") << QList<QByteArray>{":0126"} << QList<int>{1} << QList<int>{1}
        << QList<QByteArray>{{}};
    QTest::newRow("RTU reply with a flipped CRC bit")
        << flipped << QList<QByteArray>{flipped} << QList<int>{0} << QList<int>{1}
        << QList<QByteArray>{{}};
    // A length byte larger than the data present does not spoil a reply whose CRC is right: the
    // check is Right and the request is still given.
    QTest::newRow("RTU reply short of its length, CRC right")
        << shortOfItsLength << QList<QByteArray>{shortOfItsLength} << QList<int>{0} << QList<int>{0}
        << QList<QByteArray>{hex("012605000003E8")};
    // Noise ahead of a reply comes out as its own RTU frame with the Short check and no request.
    QTest::newRow("noise before a reply")
        << hex("FF00") + speed << QList<QByteArray>{hex("FF00"), speed} << QList<int>{0, 0}
        << QList<int>{2, 0} << QList<QByteArray>{{}, hex("012604000003E8")};
}

void TestReplyGatherer::handsOnTheChecksumVerdict() {
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, bytes);
    QFETCH(QList<int>, framings);
    QFETCH(QList<int>, checks);
    QFETCH(QList<QByteArray>, requests);
    // gatherFrames waits past the gap, so the rows that come out only on the flush are included.
    const QList<Frame> replies = gatherFrames({stream});
    QCOMPARE(replies.size(), bytes.size());
    for (qsizetype i = 0; i < replies.size(); ++i) {
        const Frame& reply = replies[i];
        QCOMPARE(reply.bytes, bytes[i]);
        QCOMPARE(int(reply.framing),
                 framings[i] == 0 ? int(ProtocolMode::Rtu) : int(ProtocolMode::Asc));
        const FrameCheck check = checks[i] == 0   ? FrameCheck::Right
                                 : checks[i] == 1 ? FrameCheck::Wrong
                                                  : FrameCheck::Short;
        QCOMPARE(int(reply.check), int(check));
        // An absent request compares equal to the rows' empty request.
        QCOMPARE(reply.request.value_or(QByteArray()), requests[i]);
    }
}

// QTEST_MAIN builds an application object, so qWait and the gatherer's timer have an event loop.
QTEST_MAIN(TestReplyGatherer)
#include "tst_replygatherer.moc"
