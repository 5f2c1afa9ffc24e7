// SPDX-License-Identifier: GPL-3.0-or-later
#include "WireFrames.h"
#include "link/ReplyDecoder.h"
#include "link/ReplyGatherer.h"
#include "link/TransmitLog.h"
#include "ui/ReplyTargets.h"

#include <QTest>

#include <limits>

using namespace torvane;

namespace {

// Updates as the window shows them: "control=value" texts and "lamp:on"/"lamp:off", in table
// order.
QStringList updatesOf(const ReplyDecoding& decoded) {
    // Texts are listed before lamps, so each expected list puts any value or label ahead of the
    // lamp states.
    QStringList out;
    for (const auto& t : decoded.texts) {
        // The text is appended unchanged, so the leading blank of non-negative values shows, as in
        // "Text27= 1000".
        out << QLatin1String(controlShowing(t.quantity)) + u'=' + t.text;
    }
    for (const auto& l : decoded.lamps) {
        out << QLatin1String(controlShowing(l.indicator)) +
                   (l.on ? QStringLiteral(":on") : QStringLiteral(":off"));
    }
    return out;
}

} // namespace

// Checks reply decoding into a log line and window updates, the receive dump lines and value
// texts, and a full request-and-reply exchange with address 0x3A.
class TestReplyDecoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void dumpLines();
    void conversationWithAddress3A_data();
    void conversationWithAddress3A();
};

// Each row is a raw reply, the log line expected (empty when none) and the updates expected, in
// updatesOf form.
void TestReplyDecoder::decode_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("updates");
    // Every log line ends in LF then CR, in that order.
    const QString lf = QStringLiteral("\n\r");
    // Fewer than three bytes give neither a log line nor updates.
    QTest::newRow("one byte") << QByteArray::fromHex("01") << QString() << QStringList();
    QTest::newRow("two bytes") << QByteArray::fromHex("0126") << QString() << QStringList();
    // A reply with no data still gets its label but no value.
    QTest::newRow("start speed without data")
        << rtu("012600") << "查询运动初速度:" + lf << QStringList();
    QTest::newRow("start speed 1000") << rtu("0126040000"
                                             "03E8")
                                      << "查询运动初速度:" + lf << QStringList{"Text27= 1000"};
    QTest::newRow("max speed") << rtu("01280400002710") << "查询运动最大速度:" + lf
                               << QStringList{"Text26= 10000"};
    QTest::newRow("end speed") << rtu("012A04000003E8") << "查询运动末速度:" + lf
                               << QStringList{"Text25= 1000"};
    QTest::newRow("acceleration") << rtu("012C0400000001") << "查询运动加速度:" + lf
                                  << QStringList{"Text24= 1"};
    QTest::newRow("deceleration") << rtu("012E0400000000") << "查询运动减速度:" + lf
                                  << QStringList{"Text6= 0"};
    QTest::newRow("homing speed") << rtu("01300400000064") << "查询归零运动速度:" + lf
                                  << QStringList{"Text28= 100"};
    // Speed is read unsigned: 0x80000000 shows as 2147483648, while the same bytes as absolute
    // position below show as -2147483648.
    QTest::newRow("speed with top bit is unsigned")
        << rtu("01360480000000") << "查询运动速度:" + lf << QStringList{"Text17= 2147483648"};
    // Negative values carry a minus sign where non-negative ones carry a blank.
    QTest::newRow("absolute -1") << rtu("013704FFFFFFFF") << "查询运动绝对位置:" + lf
                                 << QStringList{"Text18=-1"};
    QTest::newRow("absolute minimum")
        << rtu("01370480000000") << "查询运动绝对位置:" + lf << QStringList{"Text18=-2147483648"};
    QTest::newRow("absolute maximum")
        << rtu("0137047FFFFFFF") << "查询运动绝对位置:" + lf << QStringList{"Text18= 2147483647"};
    // 0xFFFFD8F0 read signed is -10000.
    QTest::newRow("relative") << rtu("013904FFFFD8F0") << "查询运动相对位置:" + lf
                              << QStringList{"Text19=-10000"};
    QTest::newRow("status stopped, no switch")
        << rtu("013B0400010101") << "查询运动状态:" + lf
        << QStringList{"Label15=停止", "Shape1:off", "Shape2:off", "Shape3:off", "Shape4:off"};
    QTest::newRow("status moving, all switches")
        << rtu("013B0401000000") << "查询运动状态:" + lf
        << QStringList{"Label15=运动中", "Shape1:on", "Shape2:on", "Shape3:on", "Shape4:on"};
    QTest::newRow("status mixed") << rtu("013B0405010201") << "查询运动状态:" + lf
                                  << QStringList{"Label15=运动中", "Shape1:on", "Shape2:off",
                                                 "Shape3:on", "Shape4:off"};
    // A status reply with no data keeps its label but sets neither the label text nor any lamp.
    QTest::newRow("status too short for lamps")
        << rtu("013B00") << "查询运动状态:" + lf << QStringList();
    QTest::newRow("inputs") << rtu("0142050100010002") << "查询 IN 1-5 状态:" + lf
                            << QStringList{"Shape5:off", "Shape6:on", "Shape7:off", "Shape8:on",
                                           "Shape9:on"};
    // A reply whose code has the top bit set (0xA6 for 0x26) logs nothing.
    QTest::newRow("failure reply") << rtu("01A60104") << QString() << QStringList();
    // The address comes from the reply's first byte in uppercase hex without padding: 0x1F shows
    // as "1F", 0x05 as "5".
    QTest::newRow("address 1F") << rtu("1F2100") << "查询设备地址:当前地址为1F" + lf
                                << QStringList();
    QTest::newRow("address 05 without zero")
        << rtu("052100") << "查询设备地址:当前地址为5" + lf << QStringList();
    // The baud code is printed as a hex digit: 0x06 gives "6", and 0x0D in the 0x3A exchange gives
    // "D".
    QTest::newRow("baud code") << rtu("01230106") << "查询当前波特率:当前波特率设置为6" + lf
                               << QStringList();
    // The first data byte is not shown; the rest are listed in FormatHexPairs style, trailing
    // blank included.
    QTest::newRow("IO command read back")
        << rtu("01410502010300"
               "0A")
        << "读取IO取代命令:" + lf << QStringList{"Text31=01 03 00 0A "};
    // With no data the control is still updated, to an empty text.
    QTest::newRow("IO command empty")
        << rtu("014100") << "读取IO取代命令:" + lf << QStringList{"Text31="};
    QTest::newRow("gear numerator")
        << rtu("01600400000003") << "查询闭环齿轮分子:" + lf << QStringList{"Text4= 3"};
    QTest::newRow("gear denominator")
        << rtu("01620400000002") << "查询闭环齿轮分母:" + lf << QStringList{"Text39= 2"};
    QTest::newRow("closed-loop absolute")
        << rtu("015804FFFFFFFE") << "查询闭环绝对位置:" + lf << QStringList{"Text37=-2"};
    QTest::newRow("closed-loop relative")
        << rtu("015A0400000010") << "查询闭环相对位置:" + lf << QStringList{"Text38= 16"};
    QTest::newRow("error code") << rtu("01640407000000") << "查询闭环错误代码:" + lf
                                << QStringList{"Text40= 7"};
    // A value is read from bytes the reply carries, never from its CRC.
    QTest::newRow("speed a byte short")
        << rtu("013603000003") << "查询运动速度:" + lf << QStringList();
    QTest::newRow("inputs a byte short")
        << rtu("01420401000100") << "查询 IN 1-5 状态:" + lf << QStringList();
    // The error code still decodes from three data bytes, so unlike speed it needs fewer than
    // four.
    QTest::newRow("error code in three data bytes")
        << rtu("016403070000") << "查询闭环错误代码:" + lf << QStringList{"Text40= 7"};
    QTest::newRow("handshake") << rtu("012000") << "请求握手命令:" + lf << QStringList();
    // Codes with no decoding give no log line.
    QTest::newRow("not decoded 0x43") << rtu("014300") << QString() << QStringList();
    QTest::newRow("not decoded 0x3F") << rtu("013F00") << QString() << QStringList();
    QTest::newRow("wrong CRC") << QByteArray::fromHex("0126040000"
                                                      "03E80000")
                               << "接收数据校验错误(CRC)，未解码:" + lf << QStringList();
    // ASC text of the same reply decodes to the same line and value as its RTU form.
    QTest::newRow("ASC start speed") << asReferenceAsc(QByteArray::fromHex("0126040000"
                                                                           "03E8"))
                                     << "查询运动初速度:" + lf << QStringList{"Text27= 1000"};
    QTest::newRow("ASC IO command") << asReferenceAsc(QByteArray::fromHex("0141030201"
                                                                          "02"))
                                    << "读取IO取代命令:" + lf << QStringList{"Text31=01 02 "};
    // An LRC failure has its own label, distinct from the CRC one.
    QTest::newRow("ASC wrong LRC")
        << QByteArray(":012000FF\r\n") << "接收数据校验错误(LRC)，未解码:" + lf << QStringList();
}

void TestReplyDecoder::decode() {
    QFETCH(QByteArray, chunk);
    QFETCH(QString, line);
    QFETCH(QStringList, updates);
    // readReply classifies the raw chunk and decodeReply works from that result.
    const ReplyDecoding decoded = decodeReply(readReply(chunk));
    QCOMPARE(decoded.logLine, line);
    QCOMPARE(updatesOf(decoded), updates);
}

void TestReplyDecoder::dumpLines() {
    // A byte that forms no character in the code page shows as one mark.
    QCOMPARE(receiveDumpLines(QByteArray::fromHex("01200039C0")),
             QStringLiteral("RecAsc:\u2401 \u24009\uFFFD\nRecHex:01 20 00 39 C0 \n"));
    // ASC text is dumped as is, its own CR LF included, before the line's LF.
    QCOMPARE(receiveDumpLines(QByteArray(":012000DF\r\n")),
             QStringLiteral("RecAsc::012000DF\r\n\nRecHex:3A 30 31 32 30 30 30 44 46 0D 0A \n"));
    // The blank or minus sign holds across the full qint64 range and past the 32-bit signed
    // maximum.
    QCOMPARE(valueText(0), QStringLiteral(" 0"));
    QCOMPARE(valueText(4294967295), QStringLiteral(" 4294967295"));
    QCOMPARE(valueText(-1), QStringLiteral("-1"));
    QCOMPARE(valueText(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"));
}

// Every RTU frame to and from address 0x3A starts with ":". Request and reply of each value
// kind, in both framings, with LF and CR among the reply's bytes: the send log names the
// command, the gatherer keeps the reply whole, the decoder reads it.
void TestReplyDecoder::conversationWithAddress3A_data() {
    QTest::addColumn<bool>("asc");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("logLabel");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("updates");
    const QString lf = QStringLiteral("\n\r");
    // sendLabel is the send-log label expected for the request's code; it is empty where sendLabel
    // gives no text, and can differ from the reply's label, as for the input lamps.
    struct Row {
        const char* name;
        const char* request;
        const char* sendLabel;
        const char* reply;
        const char* line;
        QStringList updates;
    };
    // The replies carry 0x0A, 0x0D and 0x3A, which are LF, CR and ':' in ASCII, among their data,
    // so a gatherer that cut on those characters would split or restart them. "U32": 0x000A0D0A is
    // 658698; "S32": 0xFF0A0D0A read signed is -16118518.
    const Row rows[] = {
        {"handshake", "3A2000", "请求握手命令:", "3A2000", "请求握手命令:", {}},
        {"address", "3A2100", "查询设备地址:", "3A2100", "查询设备地址:当前地址为3A", {}},
        {"baud code",
         "3A2300",
         "查询当前波特率:",
         "3A23010D",
         "查询当前波特率:当前波特率设置为D",
         {}},
        {"U32",
         "3A2600",
         "查询运动初速度:",
         "3A2604000A0D0A",
         "查询运动初速度:",
         {"Text27= 658698"}},
        {"S32",
         "3A3700",
         "查询运动绝对位置:",
         "3A3704FF0A0D0A",
         "查询运动绝对位置:",
         {"Text18=-16118518"}},
        {"B3", "3A6400", "", "3A64040A000000", "查询闭环错误代码:", {"Text40= 10"}},
        {"motion lamps",
         "3A3B00",
         "查询运动状态:",
         "3A3B040A010D01",
         "查询运动状态:",
         {"Label15=运动中", "Shape1:on", "Shape2:off", "Shape3:on", "Shape4:off"}},
        {"input lamps",
         "3A4200",
         "查询IN状态命令:",
         "3A42050A010D010A",
         "查询 IN 1-5 状态:",
         {"Shape5:on", "Shape6:off", "Shape7:on", "Shape8:off", "Shape9:on"}},
        {"hex capture",
         "3A410102",
         "",
         "3A4105020A0D3A0A",
         "读取IO取代命令:",
         {"Text31=0A 0D 3A 0A "}},
        {"clear relative position", "3A3A00", "相对位置清零:", "3A3A00", "相对位置清零:", {}},
    };
    // Every row is added twice, once with the CRC appended and once as ASC text, named for
    // instance "RTU handshake" and "ASC handshake".
    for (const bool asc : {false, true}) {
        for (const Row& row : rows) {
            const QByteArray reply = QByteArray::fromHex(row.reply);
            QTest::addRow("%s %s", asc ? "ASC" : "RTU", row.name)
                << asc << QByteArray::fromHex(row.request) << QString::fromUtf8(row.sendLabel)
                << (asc ? asReferenceAsc(reply) : withReferenceCrc(reply))
                << QString::fromUtf8(row.line) + lf << row.updates;
        }
    }
}

void TestReplyDecoder::conversationWithAddress3A() {
    QFETCH(bool, asc);
    QFETCH(QByteArray, request);
    QFETCH(QString, logLabel);
    QFETCH(QByteArray, reply);
    QFETCH(QString, line);
    QFETCH(QStringList, updates);

    const ProtocolMode mode = asc ? ProtocolMode::Asc : ProtocolMode::Rtu;
    const QByteArray frame = BuildFrame(request, mode);
    // Selected in the window, and the other framing selected (a command-list line).
    for (const ProtocolMode selected : {mode, asc ? ProtocolMode::Rtu : ProtocolMode::Asc}) {
        // The code at request[1] must be found whichever framing is selected, because readFrame
        // goes by what the bytes are.
        const std::optional<quint8> code = readFrame(frame, selected).code;
        QCOMPARE(code, std::optional<quint8>(quint8(request[1])));
        QCOMPARE(sendLabel(*code), logLabel);
    }

    // Decoded as the gatherer read it, with its verdict.
    ReplyGatherer gatherer;
    QList<Frame> gathered;
    connect(&gatherer, &ReplyGatherer::replyReady,
            [&gathered](const Frame& chunk) { gathered << chunk; });
    // Feeding one byte at a time hits every split point, so an embedded CR LF or ':' must not end
    // a reply early or start a new one.
    for (const char byte : reply) {
        gatherer.feed(QByteArray(1, byte));
    }
    // The check follows the loop with no wait, so the complete reply must be emitted during feed
    // itself, exactly once and whole.
    QCOMPARE(gathered.size(), 1);
    QCOMPARE(gathered.first().bytes, reply);

    // Decoding the gathered frame carries the gatherer's own check verdict into the decoder.
    const ReplyDecoding decoded = decodeReply(gathered.first());
    QCOMPARE(decoded.logLine, line);
    QCOMPARE(updatesOf(decoded), updates);
}

// Runs under a core application with no GUI, for the event loop only.
QTEST_GUILESS_MAIN(TestReplyDecoder)
#include "tst_replydecoder.moc"
