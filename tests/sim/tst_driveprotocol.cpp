// SPDX-License-Identifier: GPL-3.0-or-later
#include "DriveBus.h"
#include "WireFrames.h"

#include <QTest>

using namespace torvane;

// Requests and replies as the workbench sends and decodes them, in both framings, against a
// line with the drivers 1 and 2.
namespace {

using Steps = QList<QByteArray>;

// An empty expected payload stays empty, so rows such as "nobody at address 3" expect no bytes on
// the line at all. Only a non-empty payload gets the framing and checksum of the given mode.
QByteArray framed(const QByteArray& requestBytes, ProtocolMode mode) {
    return requestBytes.isEmpty() ? QByteArray() : BuildFrame(requestBytes, mode);
}

// Every test builds its own bus here, so no state carries over between rows. Because address 2 is
// in this list, changing driver 1 to address 2 is refused.
DriveBus twoDrivers() {
    return DriveBus({1, 2}, SwitchLayout{}, 6);
}

} // namespace

// Under QtTest, each *_data slot fills a table and the slot of the same name without the suffix
// then runs once per row.
class TestDriveProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workedExamples_data();
    void workedExamples();
    void singleRequests_data();
    void singleRequests();
    void conversations_data();
    void conversations();
    void checksumFailures_data();
    void checksumFailures();
    void replyOptions();
    void plcRequests_data();
    void plcRequests();
};

// Frames whose bytes are written out in full, checksums included.
void TestDriveProtocol::workedExamples_data() {
    // Both columns hold complete frames exactly as they go on the line, checksums and ASC
    // delimiters included. Nothing is built with BuildFrame here unless a row does it itself.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // An RTU frame is address 01, code 20 and length 00, followed by two CRC bytes. The handshake
    // reply repeats the request byte for byte.
    QTest::newRow("rtu handshake") << hex("01200039C0") << hex("01200039C0");
    // The LRC DF follows from the bytes 01+20+00 = 0x21, whose two's complement is 0xDF.
    QTest::newRow("asc handshake") << QByteArray(":012000DF\r\n") << QByteArray(":012000DF\r\n");
    // The request goes to address 0 with a zero CRC. Driver 1 answers with code 0x21|0x80 = 0xA1,
    // length 01 and error byte 02, the same byte every checksum row in checksumFailures_data
    // expects.
    QTest::newRow("address query with a bad CRC: checksum failure from the first driver")
        << hex("0021000000") << hex("01A10102D06B");
    // Here BuildFrame supplies the correct CRC, and the query at address 0 is answered by driver 1
    // under its own address.
    QTest::newRow("address query with its checksum")
        << BuildFrame(hex("002100"), ProtocolMode::Rtu) << rtu("012100");
    QTest::newRow("asc address query") << QByteArray(":002100DF\r\n") << asc("012100");
    // The four data bytes 00000064 carry 100. The acknowledgement repeats address and code with
    // length 0.
    QTest::newRow("set start speed 100") << hex("01250400000064FCDE") << rtu("012500");
    // Error byte 04 is what every refused value gets in singleRequests_data as well.
    QTest::newRow("change address to 2 is refused: 2 is taken")
        << hex("012201022183") << rtu("01A20104");
}

void TestDriveProtocol::workedExamples() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    DriveBus bus = twoDrivers();
    // Every call in these tests passes 0 as the second argument, so time never advances. The move
    // rows rely on this.
    const BusReply answer = bus.handleRequest(request, 0);
    QCOMPARE(answer.frame, reply);
}

// One request to a fresh line; the expected reply bytes are framed like the request.
void TestDriveProtocol::singleRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // The framing is stored as int so that the column type is a plain built-in one; singleRequests
    // turns it back into a ProtocolMode.
    QTest::addColumn<int>("mode");
    // Each row holds a name, the request payload without framing and the expected reply payload.
    // An empty reply means nothing is sent. Payloads are address, code, length, data. A refusal
    // sets the high bit of the code (0x26 becomes 0xA6) and carries one error byte: 01 for a wrong
    // data length, 03 for an unknown code, 04 for a value out of range. FF already has its high
    // bit set, so it stays FF. The default start speed 0x1F4 is 500.
    const char* rows[][3] = {
        {"handshake", "012000", "012000"},
        {"handshake to the second driver", "022000", "022000"},
        {"address query at address 0", "002100", "012100"},
        {"address query at an address", "022100", "022100"},
        {"baud-rate code", "012300", "01230106"},
        {"start speed", "012600", "012604000001F4"},
        {"maximum speed", "012800", "01280400002710"},
        {"end speed", "012A00", "012A04000001F4"},
        {"acceleration", "012C00", "012C0400004E20"},
        {"deceleration", "012E00", "012E0400004E20"},
        {"homing speed", "013000", "013004000007D0"},
        {"speed at rest", "013600", "01360400000000"},
        {"absolute position", "013700", "01370400000000"},
        {"relative position", "013900", "01390400000000"},
        {"status at rest on the zero switch", "013B00", "013B0400010001"},
        {"inputs all off", "014200", "0142050101010101"},
        {"empty IO substitution entry", "01410105", "01410105"},
        {"closed-loop absolute position", "015800", "01580400000000"},
        {"gear numerator", "016000", "01600400000001"},
        {"gear denominator", "016200", "01620400000001"},
        {"closed-loop error code", "016400", "01640100"},
        {"acknowledged without value", "013800", "013800"},
        {"immediate stop at rest", "013C00", "013C00"},
        {"outputs", "0152020100", "015200"},
        {"CAN send of five bytes", "014C050102030405", "014C00"},
        {"CAN send of nothing", "014C00", "014C00"},
        {"unknown code", "016300", "01E30103"},
        {"unknown code in the gap of the table", "015300", "01D30103"},
        {"code FF", "01FF00", "01FF0103"},
        {"start speed with two data bytes", "0125020064", "01A50101"},
        {"query with a data byte", "01260100", "01A60101"},
        {"handshake with a data byte", "01200100", "01A00101"},
        {"length byte 1 but no data", "012001", "01A00101"},
        {"CAN send of six bytes", "014C06010203040506", "01CC0101"},
        {"baud-rate code 3", "01240103", "01A40104"},
        {"baud-rate code 12", "0124010C", "01A40104"},
        {"maximum speed 0", "01270400000000", "01A70104"},
        {"negative start speed", "012504FFFFFFFF", "01A50104"},
        {"homing direction 2", "013E0102", "01BE0104"},
        {"direction byte 2 in a 24-bit move", "013204020003E8", "01B20104"},
        {"address 0 is not an address to take", "01220100", "01A20104"},
        {"IO substitution input number 32", "01410120", "01C10104"},
        {"gear denominator 0", "01610400000000", "01E10104"},
        {"register base above 65503", "013F040000FFE0", "01BF0104"},
        {"K1 state 2", "0152020200", "01D20104"},
        {"nobody at address 3", "032000", ""},
        {"broadcast handshake", "002000", ""},
    };
    // Each row is added twice, once per framing. The framing prefix keeps the row names unique.
    for (const auto& row : rows) {
        for (const ProtocolMode mode : {ProtocolMode::Rtu, ProtocolMode::Asc}) {
            const char* framing = mode == ProtocolMode::Rtu ? "rtu" : "asc";
            // hex turns the text columns into raw bytes.
            QTest::addRow("%s: %s", framing, row[0]) << hex(row[1]) << hex(row[2]) << int(mode);
        }
    }
}

void TestDriveProtocol::singleRequests() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(int, mode);
    const auto protocol = ProtocolMode(mode);
    DriveBus bus = twoDrivers();
    // The request is framed in the row's mode, and the reply must come back in that same mode.
    const BusReply answer = bus.handleRequest(BuildFrame(request, protocol), 0);
    QCOMPARE(answer.frame, framed(reply, protocol));
    // A fresh bus has no LastChr character set, so nothing may follow any reply.
    QVERIFY(answer.trailer.isEmpty());
}

// Requests in order on one line, each with the reply it must get (RTU).
void TestDriveProtocol::conversations_data() {
    QTest::addColumn<Steps>("requests");
    QTest::addColumn<Steps>("replies");
    // Start speed is set to 100 and read back as 100. Factory settings with code 0x47 then restore
    // the default 0x1F4 = 500.
    QTest::newRow("set and read back start speed, then factory settings")
        << Steps{hex("01250400000064"), hex("012600"), hex("014700"), hex("012600")}
        << Steps{hex("012500"), hex("01260400000064"), hex("014700"), hex("012604000001F4")};
    // Each set code is one below its query code. The values are 0xC350 = 50000, 0x12C = 300,
    // 0xF4240 = 1000000, 0x30D40 = 200000 and 0x3E8 = 1000.
    QTest::newRow("set and read back every motion parameter")
        << Steps{hex("0127040000C350"), hex("012800"), hex("0129040000012C"), hex("012A00"),
                 hex("012B04000F4240"), hex("012C00"), hex("012D0400030D40"), hex("012E00"),
                 hex("012F04000003E8"), hex("013000")}
        << Steps{hex("012700"), hex("0128040000C350"), hex("012900"), hex("012A040000012C"),
                 hex("012B00"), hex("012C04000F4240"), hex("012D00"), hex("012E0400030D40"),
                 hex("012F00"), hex("013004000003E8")};
    // After the change to 5, a handshake at the old address 1 gets no reply. The address query at
    // address 0 is then answered by 5, not by 2.
    QTest::newRow("change address: the old one falls silent")
        << Steps{hex("01220105"), hex("012000"), hex("052000"), hex("002100")}
        << Steps{hex("012200"), QByteArray(), hex("052000"), hex("052100")};
    // Only driver 1 takes the new baud-rate code 0B; driver 2 still reports 06.
    QTest::newRow("change baud-rate code")
        << Steps{hex("0124010B"), hex("012300"), hex("022300")}
        << Steps{hex("012400"), hex("0123010B"), hex("02230106")};
    // A write to address 0 changes both drivers and puts nothing on the line.
    QTest::newRow("broadcast changes every driver and gets no reply")
        << Steps{hex("00250400000064"), hex("012600"), hex("022600")}
        << Steps{QByteArray(), hex("01260400000064"), hex("02260400000064")};
    // Entry 05 is stored with seven data bytes and read back unchanged. A download that carries
    // only the entry number empties the entry again.
    QTest::newRow("download and read back an IO substitution command")
        << Steps{hex("01400705310400002710"), hex("01410105"), hex("01400105"), hex("01410105")}
        << Steps{hex("014000"), hex("01410705310400002710"), hex("014000"), hex("01410105")};
    // Entries 00 and 0x20 and the value 0x40 are refused with 04, 0x63 with 03, and a length of 4
    // with 01.
    QTest::newRow("IO substitution downloads that are refused")
        << Steps{hex("01400700310400002710"), hex("014003056300"), hex("014003054000"),
                 hex("01400720310400002710"), hex("01400405310100")}
        << Steps{hex("01C00104"), hex("01C00103"), hex("01C00104"), hex("01C00104"),
                 hex("01C00101")};
    // Codes 0x5F and 0x61 set numerator and denominator, and 0x60 and 0x62 read them.
    QTest::newRow("gear ratio set and read back")
        << Steps{hex("015F0400000003"), hex("016000"), hex("01610400000002"), hex("016200")}
        << Steps{hex("015F00"), hex("01600400000003"), hex("016100"), hex("01620400000002")};
    // Since time stays at 0, the backward move leaves the absolute position at 0 both before and
    // after code 0x38 zeroes the counters.
    QTest::newRow("position counters zeroed after a 24-bit move backwards")
        << Steps{hex("01320401000000"), hex("013700"), hex("013800"), hex("013700")}
        << Steps{hex("013200"), hex("01370400000000"), hex("013800"), hex("01370400000000")};
    // A move of 0x2710 = 10000 turns the first status byte from 00 to 01 within the same call.
    QTest::newRow("a move at time 0 shows in the status at once")
        << Steps{hex("01310400002710"), hex("013B00")}
        << Steps{hex("013100"), hex("013B0401010001")};
}

void TestDriveProtocol::conversations() {
    QFETCH(Steps, requests);
    QFETCH(Steps, replies);
    // A table whose lists differ in length would silently skip steps, so the sizes are checked
    // first.
    QCOMPARE(requests.size(), replies.size());
    DriveBus bus = twoDrivers();
    for (qsizetype i = 0; i < requests.size(); ++i) {
        // rtu takes hex text, so each request is turned back into hex before it is framed with its
        // CRC.
        const BusReply answer = bus.handleRequest(rtu(requests[i].toHex().constData()), 0);
        // On a mismatch, the step index and the received bytes go into the failure message.
        QVERIFY2(answer.frame == framed(replies[i], ProtocolMode::Rtu),
                 qPrintable(QStringLiteral("step %1: got %2")
                                .arg(i)
                                .arg(QString::fromLatin1(answer.frame.toHex(' ')))));
    }
}

void TestDriveProtocol::checksumFailures_data() {
    QTest::addColumn<Steps>("requests");
    QTest::addColumn<QByteArray>("reply");
    // The last CRC byte differs in one bit, C0 versus C1. The driver still answers with error 02.
    QTest::newRow("rtu CRC off by one bit") << Steps{hex("01200039C1")} << rtu("01A00102");
    // The CRC bytes are correct but in the wrong order, and that counts as a checksum failure.
    QTest::newRow("rtu CRC bytes swapped") << Steps{hex("012000C039")} << rtu("01A00102");
    QTest::newRow("asc LRC wrong") << Steps{QByteArray(":012000DE\r\n")} << asc("01A00102");
    // Address and code can still be read, so driver 1 reports a checksum failure instead of
    // staying silent.
    QTest::newRow("asc with a non-hex character after address and code")
        << Steps{QByteArray(":0120X0DF\r\n")} << asc("01A00102");
    // 01+2A+00 = 0x2B, and its two's complement 0xD5 is the lower-case LRC d5.
    QTest::newRow("asc lower-case hex is read")
        << Steps{QByteArray(":012a00d5\r\n")} << asc("012A04000001F4");
    // Without a readable address no driver answers.
    QTest::newRow("asc unreadable address gets nothing")
        << Steps{QByteArray(":ZZ2000DF\r\n")} << QByteArray();
    // A checksum failure is answered only by a driver that is present at that address.
    QTest::newRow("rtu bad CRC to an absent address gets nothing")
        << Steps{hex("0320000000")} << QByteArray();
    // Three bytes are a complete-looking RTU payload, but without CRC bytes they are treated as a
    // checksum failure.
    QTest::newRow("three bytes without a CRC") << Steps{hex("012000")} << rtu("01A00102");
    // Code 0x48 with data 01 makes driver 1 accept the zero CRC of the next request.
    QTest::newRow("check switched off: a bad CRC is accepted")
        << Steps{rtu("01480101"), hex("0120000000")} << rtu("012000");
    // Data 00 switches the check back on, so the same zero CRC fails again.
    QTest::newRow("check switched on again")
        << Steps{rtu("01480101"), rtu("01480100"), hex("0120000000")} << rtu("01A00102");
}

// Only the reply to the last request of each row is compared; the earlier steps just set up the
// driver.
void TestDriveProtocol::checksumFailures() {
    QFETCH(Steps, requests);
    QFETCH(QByteArray, reply);
    DriveBus bus = twoDrivers();
    BusReply answer;
    for (const QByteArray& request : requests) {
        answer = bus.handleRequest(request, 0);
    }
    QCOMPARE(answer.frame, reply);
}

void TestDriveProtocol::replyOptions() {
    DriveBus bus = twoDrivers();
    // "Replies 8 bytes long": short replies are zero-filled to six bytes before the CRC.
    QCOMPARE(bus.handleRequest(rtu("01490101"), 0).frame, rtu("014903000000"));
    // With the option on, the reply 01 23 01 06 becomes 01 23 03 06 00 00: the length byte reads 3
    // and the data is zero-filled.
    QCOMPARE(bus.handleRequest(rtu("012300"), 0).frame, rtu("012303060000"));
    // A reply that already has six bytes before the CRC stays as it is.
    QCOMPARE(bus.handleRequest(rtu("012600"), 0).frame, rtu("012604000001F4"));
    // Data 00 switches the option off, and its own acknowledgement is already unpadded.
    QCOMPARE(bus.handleRequest(rtu("01490100"), 0).frame, rtu("014900"));
    // LastChr on: its character follows every reply of that driver, and only of that one.
    const BusReply lastChr = bus.handleRequest(rtu("0151020180"), 0);
    QCOMPARE(lastChr.frame, rtu("015100"));
    QCOMPARE(lastChr.trailer, hex("80"));
    // The character also follows an ASC reply.
    QCOMPARE(bus.handleRequest(asc("012000"), 0).trailer, hex("80"));
    QVERIFY(bus.handleRequest(rtu("022000"), 0).trailer.isEmpty());
    // Data 00 switches it off, and the acknowledgement of that request carries no trailer.
    QVERIFY(bus.handleRequest(rtu("0151020080"), 0).trailer.isEmpty());
}

// Standard Modbus RTU function 3/16 at register base + command code.
void TestDriveProtocol::plcRequests_data() {
    QTest::addColumn<Steps>("requests");
    QTest::addColumn<Steps>("replies");
    // With the register base at 0, register 0x20 is code 0x20. A read of 0 registers gets a reply
    // with byte count 0.
    QTest::newRow("handshake as a read of 0 registers")
        << Steps{hex("0103002000004400")} << Steps{rtu("010300")};
    // Register 0x9A = 154 = base 100 + code 0x36. The rows from this one on put the CRC on with
    // rtu unless a row shows it in full.
    QTest::newRow("speed at register base 100")
        << Steps{rtu("013F0400000064"), hex("0103009A0002E424")}
        << Steps{rtu("013F00"), rtu("01030400000000")};
    // Register 0x040D = 1037 = 1000 + 0x25 writes 100, and register 0x040E = 1038 = 1000 + 0x26
    // reads it back.
    QTest::newRow("start speed written at base 1000 and read back")
        << Steps{rtu("013F04000003E8"), hex("0110040D00020400000064011D"), rtu("0103040E0002")}
        << Steps{rtu("013F00"), rtu("0110040D0002"), rtu("01030400000064")};
    // A refused value comes back as exception 0x10|0x80 = 0x90 with code 03.
    QTest::newRow("address change to a taken address is refused")
        << Steps{hex("011000220002040200000071D6")} << Steps{rtu("019003")};
    // The single data byte goes into the high byte of the first register, and the rest is padding.
    // Afterwards slave 5 answers.
    QTest::newRow("address change written: byte first, then padding")
        << Steps{rtu("0110002200020405000000"), rtu("050300200000")}
        << Steps{rtu("011000220002"), rtu("050300")};
    // The stop code 0x3C is written with quantity 0 and byte count 0, and the reply repeats
    // register and quantity.
    QTest::newRow("stop written with no data")
        << Steps{rtu("0110003C000000")} << Steps{rtu("0110003C0000")};
    QTest::newRow("status read as two registers")
        << Steps{rtu("0103003B0002")} << Steps{rtu("01030400010001")};
    // Five input bytes are zero-filled to the six bytes of three registers.
    QTest::newRow("inputs read as three registers, zero-filled")
        << Steps{rtu("010300420003")} << Steps{rtu("010306010101010100")};
    // Seven data bytes are padded to the eight of four registers. The native read 0x41 shows only
    // the seven.
    QTest::newRow("IO substitution download, padded")
        << Steps{rtu("011000400004080531040000271000"), rtu("01410105")}
        << Steps{rtu("011000400004"), rtu("01410705310400002710")};
    // Exception code 01 means the function is not served, as for function 6 below.
    QTest::newRow("function 4 is not served") << Steps{rtu("010400260002")} << Steps{rtu("018401")};
    QTest::newRow("function 6 is not served") << Steps{rtu("010600250064")} << Steps{rtu("018601")};
    // A register with no command behind it gets exception code 02.
    QTest::newRow("register of no command") << Steps{rtu("010300630002")} << Steps{rtu("018302")};
    // Register 0x26 is below the base 100, so it maps to no command.
    QTest::newRow("register below the base")
        << Steps{rtu("013F0400000064"), rtu("010300260002")} << Steps{rtu("013F00"), rtu("018302")};
    // The Modbus standard allows at most 125 registers per function 3 read.
    QTest::newRow("read quantity 126") << Steps{rtu("01030026007E")} << Steps{rtu("018303")};
    QTest::newRow("read of a command that needs data")
        << Steps{rtu("010300250002")} << Steps{rtu("018303")};
    QTest::newRow("byte count disagrees with quantity")
        << Steps{rtu("01100025000203000000")} << Steps{rtu("019003")};
    QTest::newRow("write too short for the command")
        << Steps{rtu("011000250001020064")} << Steps{rtu("019003")};
    // Baud-rate code 3 is refused with Modbus code 03 here, where the native framing uses error
    // byte 04.
    QTest::newRow("value refused by the driver")
        << Steps{rtu("0110002400020403000000")} << Steps{rtu("019003")};
    // A Modbus frame with a bad CRC gets silence, where a native request with a bad CRC gets error
    // 02.
    QTest::newRow("bad CRC gets no answer")
        << Steps{hex("0103002000004401")} << Steps{QByteArray()};
    // Both drivers take start speed 100; driver 2 is read back to show it.
    QTest::newRow("broadcast write is executed silently")
        << Steps{rtu("0010002500020400000064"), rtu("020300260002")}
        << Steps{QByteArray(), rtu("02030400000064")};
    // As in the native framing, the address query at address 0 is answered by driver 1 under its
    // own address.
    QTest::newRow("address query read at address 0")
        << Steps{rtu("000300210000")} << Steps{rtu("010300")};
    // Functions 0, 4 and 16 at register 0x21 of address 0 all get no reply.
    QTest::newRow("other functions at the address register of address 0 get no answer")
        << Steps{rtu("000000210000"), rtu("000400210000"), rtu("00100021000102000A")}
        << Steps{QByteArray(), QByteArray(), QByteArray()};
}

void TestDriveProtocol::plcRequests() {
    QFETCH(Steps, requests);
    QFETCH(Steps, replies);
    DriveBus bus = twoDrivers();
    for (qsizetype i = 0; i < requests.size(); ++i) {
        // Unlike in conversations, requests and expected replies are used exactly as listed,
        // already framed.
        const BusReply answer = bus.handleRequest(requests[i], 0);
        QVERIFY2(answer.frame == replies[i],
                 qPrintable(QStringLiteral("step %1: got %2")
                                .arg(i)
                                .arg(QString::fromLatin1(answer.frame.toHex(' ')))));
    }
}

QTEST_GUILESS_MAIN(TestDriveProtocol)
#include "tst_driveprotocol.moc"
