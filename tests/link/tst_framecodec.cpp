// SPDX-License-Identifier: GPL-3.0-or-later
#include "WireFrames.h"
#include "link/FrameCodec.h"

#include <QTest>

using namespace torvane;

// Table-driven checks of the frame codec: CRC bytes and text, RTU and ASC framing, mode text, hex
// formatting, and what readFrame reports about outgoing bytes.
class TestFrameCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crcCheckValues_data();
    void crcCheckValues();
    void rtuFrames_data();
    void rtuFrames();
    void ascFrames_data();
    void ascFrames();
    void modeSelection_data();
    void modeSelection();
    void hexPairs();
    void outgoingFrameRead_data();
    void outgoingFrameRead();
};

// Each row gives the CRC both as the returned text and as the two bytes left in the CrcLow and
// CrcHigh globals; the text is low then high in uppercase hex, so 0x84 and 0x0A give "840A".
void TestFrameCodec::crcCheckValues_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("ascii 123456789") << QByteArray("123456789") << "374B" << 0x37 << 0x4B;
    QTest::newRow("read one register") << hex("010300000001") << "840A" << 0x84 << 0x0A;
    QTest::newRow("handshake") << hex("012000") << "39C0" << 0x39 << 0xC0;
    QTest::newRow("speed query (37 A0, not 0F 4D)") << hex("013600") << "37A0" << 0x37 << 0xA0;
    QTest::newRow("empty input keeps the initial register")
        << QByteArray() << "FFFF" << 0xFF << 0xFF;
}

void TestFrameCodec::crcCheckValues() {
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QFETCH(int, low);
    QFETCH(int, high);
    // The globals are zeroed first, so the comparisons prove ComputeCrc16 writes them on every
    // call, even for empty input where 0xFF is expected in both.
    CrcLow = 0;
    CrcHigh = 0;
    QCOMPARE(ComputeCrc16(input), text);
    QCOMPARE(int(CrcLow), low);
    QCOMPARE(int(CrcHigh), high);
}

// Each entry is a row name and a whole frame in hex text; the blanks inside some frames are only
// spacing and are stripped before use.
void TestFrameCodec::rtuFrames_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("frame");
    const char* frames[][2] = {
        {"handshake", "01200039C0"},
        {"start speed 100", "0125040000006 4FCDE"},
        {"change address to 2", "012201022183"},
        {"move 10000", "0131040000271 0E41D"},
        {"quadruple-rate move 4096", "015504000010 00FBC5"},
        {"gear numerator 1", "015F0400000001376F"},
        {"closed-loop absolute position", "0158001BC0"},
        {"encoder direction 1", "015C0101019A"},
        {"with accumulated error", "015E0101A05A"},
        {"without accumulated error", "015E0100619A"},
        {"CAN send initial text", "014C05010203040502ED"},
        {"CAN send 1 2 3", "014C021203E231"},
        {"CAN send blanks only", "014C0014C0"},
        {"CAN rate 100K", "014B010C705B"},
        {"CAN rate unknown", "014B0100705E"},
        {"standard frame", "014A0100219E"},
        {"factory settings", "01470013F0"},
        {"read inputs", "01420010A0"},
        {"speed factor 500", "014404000001F4F553"},
        {"K1 on", "01520201 00A928"},
        {"K1 and K2 on", "0152020101 68E8"},
        {"K2 on only", "015202000169 78"},
        {"accelerate", "0145001290"},
        {"PLC read of handshake", "0103002000004400"},
        {"PLC read of speed", "0103009A0002E424"},
        {"PLC write of start speed", "0110040D00020400000064011D"},
        {"PLC write of address", "011000220002040200000071D6"},
    };
    for (const auto& row : frames) {
        // The request is the frame minus its last four hex digits, the two CRC bytes BuildFrame
        // must append: "01200039C0" gives request "012000".
        QByteArray whole = QByteArray(row[1]).replace(' ', "");
        QTest::newRow(row[0]) << hex(whole.left(whole.size() - 4)) << hex(whole);
    }
    QTest::newRow("LastChr on") << hex("0151020180") << hex("0151020180A8CC");
    QTest::newRow("LastChr off") << hex("0151020080") << hex("0151020080A95C");
}

void TestFrameCodec::rtuFrames() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, frame);
    // Comparing spaced hex makes a mismatch show byte by byte.
    QCOMPARE(BuildFrame(request, ProtocolMode::Rtu).toHex(' '), frame.toHex(' '));
}

// Expected ASC text is ':' then uppercase hex of the request, then the LRC, the two's complement
// of the byte sum, then CR LF: 01+20+00 is 0x21, giving LRC DF.
void TestFrameCodec::ascFrames_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("handshake") << hex("012000") << QByteArray(":012000DF\r\n");
    QTest::newRow("start speed 100")
        << hex("01250400000064") << QByteArray(":0125040000006472\r\n");
    QTest::newRow("change address to 2") << hex("01220102") << QByteArray(":01220102DA\r\n");
    QTest::newRow("address query to 0") << hex("002100") << QByteArray(":002100DF\r\n");
    QTest::newRow("closed-loop position") << hex("015800") << QByteArray(":015800A7\r\n");
    QTest::newRow("sum multiple of 256 gives LRC 00")
        << hex("E02000") << QByteArray(":E0200000\r\n");
    QTest::newRow("leading zero and upper case") << hex("0A0B00") << QByteArray(":0A0B00EB\r\n");
}

void TestFrameCodec::ascFrames() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, frame);
    const QByteArray built = BuildFrame(request, ProtocolMode::Asc);
    QCOMPARE(built, frame);
    // One colon, two digits per request byte, two LRC digits, CR and LF: a three-byte request
    // gives 11 characters.
    QCOMPARE(built.size(), 2 * request.size() + 5);
}

// Only the exact text "Modbus RTU" is expected to select RTU; case, a trailing blank and empty
// text all fail.
void TestFrameCodec::modeSelection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtu");
    QTest::newRow("exact RTU") << "Modbus RTU" << true;
    QTest::newRow("ASC item") << "Modbus ASC" << false;
    QTest::newRow("lower case") << "modbus rtu" << false;
    QTest::newRow("trailing blank") << "Modbus RTU " << false;
    QTest::newRow("empty") << "" << false;
}

void TestFrameCodec::modeSelection() {
    QFETCH(QString, text);
    QFETCH(bool, rtu);
    // Only whether the result is Rtu is checked, so other inputs may map to any other mode.
    QCOMPARE(modeFromText(text) == ProtocolMode::Rtu, rtu);
}

void TestFrameCodec::hexPairs() {
    const QByteArray frame = hex("01200039C0");
    // Every byte becomes two uppercase digits and a blank, the last one included: five bytes give
    // 15 characters.
    QCOMPARE(FormatHexPairs(frame), QStringLiteral("01 20 00 39 C0 "));
    QCOMPARE(FormatHexPairs(frame).size(), 15);
    // The third argument acts as an inclusive last index: from 1 to 2 gives bytes 0x20 and 0x00,
    // and a start past the end (3, 2) gives an empty string.
    QCOMPARE(FormatHexPairs(frame, 1, frame.size() - 3), QStringLiteral("20 00 "));
    QCOMPARE(FormatHexPairs(frame, 3, 2), QString());
    QCOMPARE(FormatHexPairs(QByteArray()), QString());
    // The leading zero of 0x0A is kept.
    QCOMPARE(FormatHexPairs(hex("0AFF")), QStringLiteral("0A FF "));
}

// These declarations let the enums be stored in test columns and read back with QFETCH.
Q_DECLARE_METATYPE(ProtocolMode)
Q_DECLARE_METATYPE(FrameCheck)

// What the link reads from a frame once, for the mapping, the log, the queue and the capture.
void TestFrameCodec::outgoingFrameRead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ProtocolMode>("selected");
    QTest::addColumn<ProtocolMode>("framing");
    QTest::addColumn<FrameCheck>("check");
    QTest::addColumn<QByteArray>("request"); // "unparsed" for none
    QTest::addColumn<int>("code");           // -1 for none
    const auto Rtu = ProtocolMode::Rtu;
    const auto Asc = ProtocolMode::Asc;
    // The request column is a plain QByteArray, so this marker stands for no parsed request; the
    // test maps a missing value to it with value_or.
    const QByteArray unparsed("unparsed");

    // framing is what the bytes are, not what was selected, as the next row shows: ASC text with
    // RTU selected still reads as ASC.
    QTest::newRow("RTU frame") << rtu("012600") << Rtu << Rtu << FrameCheck::Right << hex("012600")
                               << 0x26;
    QTest::newRow("ASC frame, RTU chosen (a list line)")
        << asc("01250400000064") << Rtu << Asc << FrameCheck::Right << hex("01250400000064")
        << 0x25;
    // Address 0x3A is the ASCII ':' that opens ASC text, yet with ASC selected these bytes must
    // still read as RTU because the CRC is right.
    QTest::newRow("RTU frame to address 3A, ASC chosen")
        << rtu("3A2600") << Asc << Rtu << FrameCheck::Right << hex("3A2600") << 0x26;
    // A wrong LRC leaves no parsed request, but the code is still read from the text.
    QTest::newRow("ASC text with a wrong LRC")
        << QByteArray(":012600FF\r\n") << Asc << Asc << FrameCheck::Wrong << unparsed << 0x26;
    // When the code digits are not hex, there is no code either.
    QTest::newRow("ASC text, code not hex")
        << QByteArray(":01Z600FF\r\n") << Asc << Asc << FrameCheck::Wrong << unparsed << -1;
    // Bytes with no CRC are reported Wrong but keep the whole request and its code.
    QTest::newRow("request typed without CRC")
        << hex("01250400000064") << Rtu << Rtu << FrameCheck::Wrong << hex("01250400000064")
        << 0x25;
    // The length byte says nine data bytes while none follow; the check still passes, so it does
    // not look at the announced length.
    QTest::newRow("right CRC at another length than announced")
        << rtu("01250900") << Rtu << Rtu << FrameCheck::Right << hex("01250900") << 0x25;
    // Fewer than three bytes count as Short, yet the bytes are kept as the request.
    QTest::newRow("two bytes") << hex("0126") << Rtu << Rtu << FrameCheck::Short << hex("0126")
                               << 0x26;
    // Empty input gives an empty request, not a missing one, and no code.
    QTest::newRow("nothing") << QByteArray() << Rtu << Rtu << FrameCheck::Short << QByteArray()
                             << -1;
}

void TestFrameCodec::outgoingFrameRead() {
    QFETCH(QByteArray, bytes);
    QFETCH(ProtocolMode, selected);
    QFETCH(ProtocolMode, framing);
    QFETCH(FrameCheck, check);
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    const Frame frame = readFrame(bytes, selected);
    QCOMPARE(frame.bytes, bytes);
    QCOMPARE(frame.framing, framing);
    QCOMPARE(frame.check, check);
    QCOMPARE(frame.request.value_or("unparsed").toHex(' '), request.toHex(' '));
    // A code of -1 in the table stands for no code.
    QCOMPARE(frame.code, code < 0 ? std::nullopt : std::optional<quint8>(quint8(code)));
}

// No application object is made; these checks run without an event loop.
QTEST_APPLESS_MAIN(TestFrameCodec)
#include "tst_framecodec.moc"
