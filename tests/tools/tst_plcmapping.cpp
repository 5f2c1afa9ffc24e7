// SPDX-License-Identifier: GPL-3.0-or-later
#include "WireFrames.h"
#include "link/PlcMapping.h"

#include <QTest>

using namespace torvane;

class TestPlcMapping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mapsRequests_data();
    void mapsRequests();
    void refusesWhatCannotBeMapped_data();
    void refusesWhatCannotBeMapped();
};

void TestPlcMapping::mapsRequests_data() {
    // Columns: the drive frame, the register base as typed, true for a register read (function 03)
    // or false for a write (function 10), and the expected register request with its CRC.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("mapped");

    // The worked examples.
    QTest::newRow("handshake read") << hex("01200039C0") << "0" << true << hex("0103002000004400");
    // The register is the base plus the command code, so 100 + 0x36 = 154 = 0x9A; a speed query
    // reads 2 registers, while the handshake above reads 0.
    QTest::newRow("speed query, base 100")
        << hex("01360037A0") << "100" << true << hex("0103009A0002E424");
    // 1000 + 0x25 = 1037 = 0x040D; the 4 data bytes are copied as they are, giving quantity 2 and
    // byte count 4.
    QTest::newRow("start speed 100, base 1000")
        << hex("01250400000064FCDE") << "1000" << false << hex("0110040D00020400000064011D");
    QTest::newRow("address change to 2")
        << hex("012201022183") << "0" << false << hex("011000220002040200000071D6");

    QTest::newRow("code outside the count list reads 0 registers")
        << hex("0158000000") << "0" << true << hex("010300580000C419");
    QTest::newRow("address query to address 0")
        << hex("0021000000") << "0" << true << hex("0003002100001411");
    QTest::newRow("write without data: quantity and byte count 0")
        << hex("013C000000") << "0" << false << hex("0110003C0000000500");
    // 5 + 0x3D = 66 = 0x42, and the address byte 02 stays at the head of the request.
    QTest::newRow("address 2, base 5") << hex("023D000000") << "5" << false
                                       << hex("02100042000000"
                                              "2E28");
    // Five data bytes are zero-padded to eight, so the quantity is 4 registers and the byte count
    // 8.
    QTest::newRow("five data bytes pad to eight") << hex("014005010203040500 00") << "0" << false
                                                  << hex("011000400004080102030405000000A476");
    // Twenty bytes is the most a write can carry; they need no padding and give quantity 10 and
    // byte count 0x14.
    QTest::newRow("twenty data bytes")
        << hex("014C140102030405060708090A0B0C0D0E0F1011121314 0000") << "0" << false
        << hex("0110004C000A14"
               "0102030405060708090A0B0C0D0E0F1011121314"
               "2366");
    // 65535 + 0x20 = 65567, kept modulo 65536 as 0x001F.
    QTest::newRow("base + code wraps past 65535")
        << hex("01200039C0") << "65535" << true << hex("0103001F0000740C");
    // -1 + 0x3B = 58 = 0x3A.
    QTest::newRow("negative base wraps")
        << hex("013B000000") << "-1" << true << hex("0103003A0002E406");
    // Base 0.5 rounds to 0 and base 1.5 rounds to 2, so the handshake register is 0x20 here and
    // 0x22 in the next row.
    QTest::newRow("half rounds to even, down")
        << hex("01200039C0") << "0.5" << true << hex("0103002000004400");
    QTest::newRow("half rounds to even, up")
        << hex("01200039C0") << "1.5" << true << hex("010300220000E5C0");
    // The spaces and the trailing letters are ignored and the base is read as 100, giving the same
    // request as the speed query row.
    QTest::newRow("base read leniently")
        << hex("01360037A0") << " 1 00abc" << true << hex("0103009A0002E424");
    // An RTU frame to address 0x3A starts with ":" too; its valid CRC marks it as RTU.
    QTest::newRow("RTU frame to address 3A")
        << hex("3A2000480D") << "0" << true << hex("3A0300200000408B");
    // Command-list lines typed without their CRC are the bare request.
    QTest::newRow("handshake typed without CRC")
        << hex("012000") << "0" << true << hex("0103002000004400");
    // A read needs only the address and the code; writes also need the length byte, as the refusal
    // rows show.
    QTest::newRow("read of address and code alone")
        << hex("0120") << "0" << true << hex("0103002000004400");
    QTest::newRow("address change typed without CRC")
        << hex("01220102") << "0" << false << hex("011000220002040200000071D6");
    QTest::newRow("address change to 3A typed without CRC")
        << hex("3A220102") << "0" << false << hex("3A10002200020402000000ABF2");
    // ASC lines map to the same binary register request as their RTU counterparts.
    QTest::newRow("ASC read") << QByteArray(":013600C9\r\n") << "100" << true
                              << hex("0103009A0002E424");
    QTest::newRow("ASC write") << QByteArray(":0125040000006472\r\n") << "1000" << false
                               << hex("0110040D00020400000064011D");
    QTest::newRow("ASC in lower case")
        << QByteArray(":013600c9\r\n") << "100" << true << hex("0103009A0002E424");
}

void TestPlcMapping::mapsRequests() {
    QFETCH(QByteArray, frame);
    QFETCH(QString, base);
    QFETCH(bool, read);
    QFETCH(QByteArray, mapped);
    // Every row is read in RTU mode, yet ASC lines and lines without a CRC are still mapped, so
    // readFrame tells them apart from their own bytes.
    const PlcMapping result = MapToPlcRequest(readFrame(frame, ProtocolMode::Rtu), base, read);
    QCOMPARE(result.problem, QString());
    // Comparing the spaced hex forms makes a failure show which byte differs.
    QCOMPARE(result.request.toHex(' '), mapped.toHex(' '));
}

void TestPlcMapping::refusesWhatCannotBeMapped_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("reason");

    // 21 data bytes, one more than a write can carry, are refused, and the length is named in the
    // reason.
    QTest::newRow("data length 21") << hex("014C15"
                                           "0102030405060708090A0B0C0D0E0F101112131415"
                                           "0000")
                                    << "0" << false << "数据长度 21";
    QTest::newRow("data missing") << hex("0125040000") << "0" << false << "数据不足";
    // A read needs at least an address and a code, so a single byte is too short.
    QTest::newRow("too short to read") << hex("01") << "0" << true << "太短";
    // A write needs its length byte after the code.
    QTest::newRow("no length byte to write") << hex("0122") << "0" << false << "太短";
    QTest::newRow("data missing without CRC") << hex("012504000000") << "0" << false << "数据不足";
    QTest::newRow("empty frame") << QByteArray() << "0" << true << "太短";
    // A bad LRC, a missing CR LF, a non-hex digit, an odd digit count and too few bytes each give
    // a reason that contains ASC; none of these lines is read as RTU instead.
    QTest::newRow("ASC with a wrong LRC") << QByteArray(":013600C8\r\n") << "0" << true << "ASC";
    QTest::newRow("ASC without its line end") << QByteArray(":013600C9") << "0" << true << "ASC";
    QTest::newRow("ASC with a non-hex character")
        << QByteArray(":0136G0C9\r\n") << "0" << true << "ASC";
    QTest::newRow("ASC with an odd digit count")
        << QByteArray(":013600C\r\n") << "0" << true << "ASC";
    QTest::newRow("ASC too short") << QByteArray(":01FF\r\n") << "0" << true << "ASC";
    // An ASC write of more than 20 data bytes gets the same length reason as an RTU write.
    QTest::newRow("ASC write over 20 bytes")
        << QByteArray(":014C15"
                      "0102030405060708090A0B0C0D0E0F101112131415"
                      "B7\r\n")
        << "0" << false << "数据长度 21";
    // 1e999 parses to no finite number, so no register address can be formed from it.
    QTest::newRow("base beyond any number")
        << hex("01200039C0") << "1e999" << true << "寄存器映射地址";
}

void TestPlcMapping::refusesWhatCannotBeMapped() {
    QFETCH(QByteArray, frame);
    QFETCH(QString, base);
    QFETCH(bool, read);
    QFETCH(QString, reason);
    const PlcMapping result = MapToPlcRequest(readFrame(frame, ProtocolMode::Rtu), base, read);
    // A refusal never yields bytes to send.
    QVERIFY(result.request.isEmpty());
    // On failure, the actual problem text is printed.
    QVERIFY2(result.problem.contains(reason), qPrintable(result.problem));
    // Every refusal carries the 未发送 text in addition to its own reason.
    QVERIFY(result.problem.contains(QStringLiteral("未发送")));
}

QTEST_APPLESS_MAIN(TestPlcMapping)
#include "tst_plcmapping.moc"
