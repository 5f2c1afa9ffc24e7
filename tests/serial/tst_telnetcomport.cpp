// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/TelnetComPort.h"

#include <QTest>

using namespace torvane;

// Byte streams as a serial device server sends them, fed to the client whole and cut at every
// place a read may end. The expected bytes are written out from the Telnet and COM-PORT
// option documents, not built with the class under test.
class TestTelnetComPort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each slot with a _data partner runs once per row that partner adds, and QFETCH in the slot
    // reads that row's columns by the names given to addColumn.
    void requestsOnTheWire_data();
    void requestsOnTheWire();
    void dataSurvivesEverySplit_data();
    void dataSurvivesEverySplit();
    void negotiationAnswers_data();
    void negotiationAnswers();
    void serverAnswersAreRead_data();
    void serverAnswersAreRead();
    void serverConfirmsSettings_data();
    void serverConfirmsSettings();
};

namespace {

// Turns a hex text into raw bytes, so each expected stream can be written as readable hex and
// split across string literals, which the compiler joins.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Feeds `stream` in two reads cut at `cut`, gathering what comes out.
TelnetComPort::Parsed feedCut(TelnetComPort& port, const QByteArray& stream, qsizetype cut) {
    // Parsed results from the two reads are merged here, so a row's expectation holds only if the
    // split changes nothing about the total output.
    TelnetComPort::Parsed all;
    // A cut of 0 makes the first piece empty and a cut equal to the size makes the second one
    // empty, so feeding an empty read is tested at both ends of each stream.
    for (const QByteArray& piece : {stream.left(cut), stream.mid(cut)}) {
        const TelnetComPort::Parsed parsed = port.feed(piece);
        all.data += parsed.data;
        all.reply += parsed.reply;
        // The flag is ORed rather than overwritten because an answer completed in the first piece
        // must not be lost when the second piece holds none.
        all.answered = all.answered || parsed.answered;
    }
    return all;
}

} // namespace

// Apart from greeting, every request in this table is built by a static function, so the rows need
// no port object; greeting alone is called on an instance.
void TestTelnetComPort::requestsOnTheWire_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("wire");
    // The speed goes out as four big-endian bytes after the code 01, e.g. 9600 = 0x00002580 gives
    // 00 00 25 80, wrapped in the fffa2c ... fff0 frame.
    QTest::newRow("speed 9600") << TelnetComPort::setBaudRate(9600) << hex("fffa2c0100002580fff0");
    QTest::newRow("speed 115200") << TelnetComPort::setBaudRate(115200)
                                  << hex("fffa2c010001c200fff0");
    // Speed 0x0000FFFF has two ff bytes in its body, and each is doubled, so the four value bytes
    // become six before the closing fff0.
    QTest::newRow("speed with a 0xff byte is escaped") << TelnetComPort::setBaudRate(0x0000FFFF)
                                                       << hex("fffa2c010000ffffffff"
                                                              "fff0");
    QTest::newRow("8 data bits") << TelnetComPort::setDataSize(8) << hex("fffa2c0208fff0");
    QTest::newRow("no parity") << TelnetComPort::setParity(TelnetComPort::Parity::None)
                               << hex("fffa2c0301fff0");
    QTest::newRow("even parity") << TelnetComPort::setParity(TelnetComPort::Parity::Even)
                                 << hex("fffa2c0303fff0");
    QTest::newRow("one stop bit") << TelnetComPort::setStopSize(TelnetComPort::StopBits::One)
                                  << hex("fffa2c0401fff0");
    QTest::newRow("two stop bits")
        << TelnetComPort::setStopSize(TelnetComPort::StopBits::Two) << hex("fffa2c0402fff0");
    QTest::newRow("purge the server's transmit buffer")
        << TelnetComPort::purgeData(TelnetComPort::Purge::Transmit) << hex("fffa2c0c02fff0");
    // Escaping doubles each ff on its own, so two adjacent ff bytes become four and the other
    // bytes pass through unchanged.
    QTest::newRow("data: 0xff doubled")
        << TelnetComPort::escape(hex("01ff02ffff")) << hex("01ffff02ffffffff");
    QTest::newRow("data without 0xff unchanged")
        << TelnetComPort::escape(hex("0103000000018406")) << hex("0103000000018406");
    // A default-constructed port is used for the greeting; the server-role port in
    // serverConfirmsSettings sends an empty greeting instead.
    TelnetComPort port;
    QTest::newRow("greeting: offer COM-PORT, binary and no go-ahead both ways") << port.greeting()
                                                                                << hex("fffb2c"
                                                                                       "fffb00"
                                                                                       "fffb03"
                                                                                       "fffd00"
                                                                                       "fffd03");
}

void TestTelnetComPort::requestsOnTheWire() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, wire);
    // Both sides are compared as space-separated hex, so a failing row prints the bytes in a form
    // that can be read against the expected column.
    QCOMPARE(request.toHex(' '), wire.toHex(' '));
}

void TestTelnetComPort::dataSurvivesEverySplit_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("data");
    // Each row gives a server stream and the application data that must come out of it, whatever
    // the negotiation and escaping mixed into it.
    QTest::newRow("plain reply") << hex("01030200057845") << hex("01030200057845");
    // The server's stream doubles each ff byte, so ffff becomes one ff and ffffffff becomes two;
    // the output here is 01 ff 03 ff ff.
    QTest::newRow("escaped 0xff in a reply") << hex("01ffff03ffffffff") << hex("01ff03ffff");
    // A whole speed answer (code 65) sits between the data bytes 0103 and 0205 and is removed,
    // leaving the four data bytes joined.
    QTest::newRow("answer between data bytes") << hex("0103"
                                                      "fffa2c6500002580fff0"
                                                      "0205")
                                               << hex("01030205");
    // The ffff pair inside the answer body is an escaped value byte, not the end of the
    // sub-negotiation, so only aa and bb reach the data.
    QTest::newRow("0xff inside an answer is not data") << hex("aa"
                                                              "fffa2c650000ffffffff"
                                                              "fff0"
                                                              "bb")
                                                       << hex("aabb");
    // Single two-byte commands fff1 and fff9 are consumed without leaving anything in the data.
    QTest::newRow("no-operation and go-ahead carry nothing")
        << hex("41fff142fff943") << hex("414243");
    // A three-byte negotiation fffd2c in the middle of the data is removed whole, including its
    // option byte.
    QTest::newRow("negotiation between data bytes") << hex("41fffd2c42") << hex("4142");
    // A 200-byte body with no ff in it is thrown away, but the parser still finds the closing fff0
    // and passes the following text on as data.
    QTest::newRow("overlong sub-negotiation dropped, data after it kept")
        << (hex("fffa2c") + QByteArray(200, 'x') + hex("fff0") + "ok") << QByteArray("ok");
    // The sub-negotiation fffa2c65 is never closed by fff0; the fffd2c command ends it, and the 41
    // after that is data again.
    QTest::newRow("unterminated sub-negotiation ends at the next command")
        << hex("fffa2c65fffd2c41") << hex("41");
}

void TestTelnetComPort::dataSurvivesEverySplit() {
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, data);
    // A new port is made for each cut so state left by one split cannot carry into the next, and
    // greeting runs first as it would on a real connection.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        TelnetComPort port;
        port.greeting();
        const TelnetComPort::Parsed parsed = feedCut(port, stream, cut);
        // The failure message names the cut and the bytes that came out, so the split that broke
        // the parser can be found directly.
        QVERIFY2(parsed.data == data,
                 qPrintable(QStringLiteral("cut at %1: %2")
                                .arg(cut)
                                .arg(QString::fromLatin1(parsed.data.toHex(' ')))));
    }
    // One byte at a time, the smallest reads there are.
    TelnetComPort port;
    // Feeding one byte per call forces every multi-byte sequence to be held across calls, which is
    // harder than any two-piece split above.
    port.greeting();
    QByteArray gathered;
    for (const char c : stream) {
        gathered += port.feed(QByteArray(1, c)).data;
    }
    QCOMPARE(gathered.toHex(' '), data.toHex(' '));
}

void TestTelnetComPort::negotiationAnswers_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("refused");
    // Each of the server's DO and WILL replies matches an offer from the greeting, so the port has
    // nothing to send back and counts COM-PORT as accepted.
    QTest::newRow("server agrees to what was offered: nothing to say back")
        << hex("fffd2c"
               "fffd00"
               "fffb00"
               "fffd03"
               "fffb03")
        << QByteArray() << true << false;
    // The server's WILL for option 01 was never asked for, so the port answers DONT 01 (fffe01);
    // COM-PORT is still accepted from the earlier DO.
    QTest::newRow("server offers echo: refused") << hex("fffd2c"
                                                        "fffb01")
                                                 << hex("fffe01") << true << false;
    // A DO for option 18 is refused with WONT 18 (fffc18), since the greeting offered nothing for
    // that option.
    QTest::newRow("server asks for terminal type: refused") << hex("fffd2c"
                                                                   "fffd18")
                                                            << hex("fffc18") << true << false;
    // A DONT for COM-PORT sets the refused flag and draws no reply.
    QTest::newRow("server refuses COM-PORT") << hex("fffe2c") << QByteArray() << false << true;
    // A WILL for COM-PORT from the server is enough to mark it accepted, and is met with a DO
    // (fffd2c) because the greeting had only offered WILL.
    QTest::newRow("server offers COM-PORT on its side")
        << hex("fffb2c") << hex("fffd2c") << true << false;
    // Only the first WILL 2c draws the DO; the repeated DO and WILL commands change no state, so
    // no answer goes back and forth without end.
    QTest::newRow("repeated agreement is not answered again, no loop")
        << hex("fffd2c"
               "fffd2c"
               "fffb2c"
               "fffb2c")
        << hex("fffd2c") << true << false;
    // The open sub-negotiation is cut by a WILL for option 01, which is still refused; no DO or
    // WILL for COM-PORT came, so neither flag is set.
    QTest::newRow("command cutting a sub-negotiation short is still answered")
        << hex("fffa2c65"
               "fffb01")
        << hex("fffe01") << false << false;
    // The first WILL 00 matches the greeting's DO and needs no answer; the first WONT 00 is
    // acknowledged with DONT 00, and the second changes nothing, so it is not answered.
    QTest::newRow("server withdraws binary it had: acknowledged once")
        << hex("fffb00"
               "fffc00"
               "fffc00")
        << hex("fffe00") << false << false;
}

void TestTelnetComPort::negotiationAnswers() {
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QFETCH(bool, refused);
    // The reply, the absence of data and both flags are checked at every cut, so an answer must
    // not depend on where a read ended.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        TelnetComPort port;
        port.greeting();
        const TelnetComPort::Parsed parsed = feedCut(port, stream, cut);
        QCOMPARE(parsed.reply.toHex(' '), reply.toHex(' '));
        // Every byte in these streams is Telnet negotiation, so any data coming out would mean a
        // command leaked through.
        QVERIFY(parsed.data.isEmpty());
        QCOMPARE(port.comPortAccepted(), accepted);
        QCOMPARE(port.comPortRefused(), refused);
    }
}

void TestTelnetComPort::serverAnswersAreRead_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<qint64>("baud"); // -1: none confirmed
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopSize");
    QTest::addColumn<int>("purged");
    // Server answers carry the request code plus 100 (0x65 for speed), and the four-byte value
    // 00002580 is read back as 9600.
    QTest::newRow("speed 9600") << hex("fffa2c6500002580fff0") << qint64(9600) << -1 << -1 << -1
                                << -1;
    // Codes 65 to 68 answer speed, data size, parity and stop size; here 0x0001c200 is 115200,
    // with 8 data bits and parity and stop size of 1 each.
    QTest::newRow("all four settings") << hex("fffa2c650001c200fff0"
                                              "fffa2c6608fff0"
                                              "fffa2c6701fff0"
                                              "fffa2c6801fff0")
                                       << qint64(115200) << 8 << 1 << 1 << -1;
    // The doubled ff bytes in the body are undone before the value is read, giving 0x0000FFFF.
    QTest::newRow("speed with an escaped 0xff") << hex("fffa2c650000ffffffff"
                                                       "fff0")
                                                << qint64(0xFFFF) << -1 << -1 << -1 << -1;
    // A second speed answer replaces the first: 0x00004b00 is 19200.
    QTest::newRow("the later answer wins") << hex("fffa2c6500002580fff0"
                                                  "fffa2c6500004b00fff0")
                                           << qint64(19200) << -1 << -1 << -1 << -1;
    // A purge answer (0x70, the purge code 0x0c plus 100) records the purge kind 2 and no line
    // setting.
    QTest::newRow("purge confirmed") << hex("fffa2c7002fff0") << qint64(-1) << -1 << -1 << -1 << 2;
    // This speed answer holds only three value bytes, and without all four no speed is recorded.
    QTest::newRow("short speed answer ignored")
        << hex("fffa2c65002580fff0") << qint64(-1) << -1 << -1 << -1 << -1;
    // Code 6a is accepted in the stream but counts neither as an answer to a setting nor as data.
    QTest::newRow("line state notice is no answer")
        << hex("fffa2c6a60fff0") << qint64(-1) << -1 << -1 << -1 << -1;
    // A body framed for option 18 instead of 2c is dropped even though its bytes look like a speed
    // answer.
    QTest::newRow("another option's sub-negotiation ignored") << hex("fffa18650000ffff"
                                                                     "ffff"
                                                                     "fff0")
                                                              << qint64(-1) << -1 << -1 << -1 << -1;
}

void TestTelnetComPort::serverAnswersAreRead() {
    QFETCH(QByteArray, stream);
    QFETCH(qint64, baud);
    QFETCH(int, dataSize);
    QFETCH(int, parity);
    QFETCH(int, stopSize);
    QFETCH(int, purged);
    // A generic lambda works for each optional field whatever its value type, turning an empty
    // field into -1 so it can be compared with the table.
    const auto value = [](const auto& field) { return field ? qint64(*field) : qint64(-1); };
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        TelnetComPort port;
        port.greeting();
        const TelnetComPort::Parsed parsed = feedCut(port, stream, cut);
        const TelnetComPort::Answers& answers = port.answers();
        QCOMPARE(value(answers.baudRate), baud);
        QCOMPARE(value(answers.dataSize), qint64(dataSize));
        QCOMPARE(value(answers.parity), qint64(parity));
        QCOMPARE(value(answers.stopSize), qint64(stopSize));
        QCOMPARE(value(answers.purged), qint64(purged));
        // Rows that confirm a speed, a data size or a purge expect answered to be set; every other
        // row expects it clear.
        const bool anyAnswer = baud >= 0 || dataSize >= 0 || purged >= 0;
        QCOMPARE(parsed.answered, anyAnswer);
        QVERIFY(parsed.data.isEmpty());
    }
}

void TestTelnetComPort::serverConfirmsSettings_data() {
    // In this server-role table the client's requests go in and the server's answers and line
    // state come out; in the first row each WILL from the client meets a DO and each DO a WILL
    // once, while the DO for 01 gets WONT 01.
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("baud");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopSize");
    QTest::addColumn<int>("purged"); // -1: none asked for
    // The server's line starts at 9600 8N1.
    QTest::newRow("client's offers agreed, each once")
        << hex("fffb2c"
               "fffb00"
               "fffd00"
               "fffd03"
               "fffb03"
               "fffd01")
        << hex("fffd2c"
               "fffd00"
               "fffb00"
               "fffb03"
               "fffd03"
               "fffc01")
        << QByteArray() << qint64(9600) << 8 << 1 << 1 << -1;
    // Setting 0x00004b00 (19200) both changes the line and is echoed back under answer code 65
    // with the same value.
    QTest::newRow("speed set and confirmed")
        << hex("fffa2c0100004b00fff0") << hex("fffa2c6500004b00fff0") << QByteArray()
        << qint64(19200) << 8 << 1 << 1 << -1;
    // A speed of 0 changes nothing; the server answers with the speed it has, 9600, and the line
    // stays there.
    QTest::newRow("speed asked for: the current one")
        << hex("fffa2c0100000000fff0") << hex("fffa2c6500002580fff0") << QByteArray()
        << qint64(9600) << 8 << 1 << 1 << -1;
    // Data size 7, parity 03 and stop size 02 are each confirmed under their code plus 100 (66,
    // 67, 68) and become the line's new state.
    QTest::newRow("7E2") << hex("fffa2c0207fff0"
                                "fffa2c0303fff0"
                                "fffa2c0402fff0")
                         << hex("fffa2c6607fff0"
                                "fffa2c6703fff0"
                                "fffa2c6802fff0")
                         << QByteArray() << qint64(9600) << 7 << 3 << 2 << -1;
    // The purge request 0c with kind 02 is answered with 70 02 and recorded, while the line
    // settings keep their starting values.
    QTest::newRow("purge of the transmit buffer")
        << hex("fffa2c0c02fff0") << hex("fffa2c7002fff0") << QByteArray() << qint64(9600) << 8 << 1
        << 1 << 2;
    // Codes 05 and 0a are answered under 69 and 6e as listed, but none of them changes speed, data
    // size, parity or stop size.
    QTest::newRow("no flow control, DTR state asked, line state mask")
        << hex("fffa2c0501fff0"
               "fffa2c0507fff0"
               "fffa2c0a00fff0")
        << hex("fffa2c6901fff0"
               "fffa2c6908fff0"
               "fffa2c6e00fff0")
        << QByteArray() << qint64(9600) << 8 << 1 << 1 << -1;
    // Code 08 is taken without any answer, and the line is left as it was.
    QTest::newRow("flow suspend needs no answer")
        << hex("fffa2c08fff0") << QByteArray() << QByteArray() << qint64(9600) << 8 << 1 << 1 << -1;
    // Code 65 is an answer code, not a request, so coming from the client it is dropped and the
    // speed stays 9600.
    QTest::newRow("a server's answer code from the client is ignored")
        << hex("fffa2c6500004b00fff0") << QByteArray() << QByteArray() << qint64(9600) << 8 << 1
        << 1 << -1;
    // The escaped ff bytes are undone on the way in and doubled again in the answer, so the value
    // 0x0000FFFF survives both directions.
    QTest::newRow("speed with a 0xff byte escaped both ways")
        << hex("fffa2c010000fffffffffff0") << hex("fffa2c650000fffffffffff0") << QByteArray()
        << qint64(0xFFFF) << 8 << 1 << 1 << -1;
    // The setting between the data bytes is answered, while 41, 42 and the escaped ffff pass
    // through as the data 41 42 ff.
    QTest::newRow("setting between data bytes")
        << hex("41"
               "fffa2c0100004b00fff0"
               "42ffff")
        << hex("fffa2c6500004b00fff0") << hex("4142ff") << qint64(19200) << 8 << 1 << 1 << -1;
}

void TestTelnetComPort::serverConfirmsSettings() {
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, data);
    QFETCH(qint64, baud);
    QFETCH(int, dataSize);
    QFETCH(int, parity);
    QFETCH(int, stopSize);
    QFETCH(int, purged);
    const auto value = [](const auto& field) { return field ? qint64(*field) : qint64(-1); };
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        // The server role starts with speed 9600, and the first row shows the rest of its line at
        // 8 data bits with parity and stop size 1.
        TelnetComPort port(TelnetComPort::Role::Server, 9600);
        // A server-role port sends no greeting, leaving the negotiation to the client.
        QVERIFY(port.greeting().isEmpty());
        const TelnetComPort::Parsed parsed = feedCut(port, stream, cut);
        QCOMPARE(parsed.reply.toHex(' '), reply.toHex(' '));
        QCOMPARE(parsed.data.toHex(' '), data.toHex(' '));
        const TelnetComPort::Answers& line = port.answers();
        QCOMPARE(value(line.baudRate), baud);
        QCOMPARE(value(line.dataSize), qint64(dataSize));
        QCOMPARE(value(line.parity), qint64(parity));
        QCOMPARE(value(line.stopSize), qint64(stopSize));
        QCOMPARE(value(line.purged), qint64(purged));
    }
}

// The test needs no GUI, so a core application is enough to run every slot in order.
QTEST_GUILESS_MAIN(TestTelnetComPort)
#include "tst_telnetcomport.moc"
