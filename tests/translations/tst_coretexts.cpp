// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceChecksums.h"

#include "link/LogModel.h"
#include "link/PlcMapping.h"
#include "link/ReplyDecoder.h"
#include "link/TransmitLog.h"
#include "serial/CommPort.h"
#include "tools/CommandFile.h"
#include "tools/RawFrames.h"
#include "ui/Language.h"
#include "ui/panels/Catalogue.h"

#include <QTest>

#include <functional>

using namespace torvane;

// The texts the core and the serial library make follow the window's language at the moment
// they are made; a program without a translator (the CLI) keeps the Chinese.

using MakeText = std::function<QString()>;
// Registering the function type lets each data row carry a function that builds its text, so the
// text is made anew after each language switch.
Q_DECLARE_METATYPE(MakeText)

namespace {

QByteArray rtu(const char* hex) {
    return withReferenceCrc(QByteArray::fromHex(hex));
}

// The send log's entry below its two dump lines.
QString sentLines(const QByteArray& frame, bool plcMode) {
    // Logs one frame through logTransmission and keeps only what follows the line after "SndHex:",
    // which is the label lines the rows compare.
    LogModel log;
    logTransmission(log, readFrame(frame, ProtocolMode::Rtu), frame, plcMode);
    const QString& text = log.text();
    return text.mid(text.indexOf(u'\n', text.indexOf(QLatin1String("SndHex:"))) + 1);
}

// The refusal of a button whose field `control` holds `value` (every other field holds 1).
QString refusalOf(const char* button, const char* control, const QString& value) {
    FormState state;
    // The control named `control` reads as value and every other control reads as 1, so only that
    // field can cause the refusal.
    const ControlText text = [&](const char* name) {
        return qstrcmp(name, control) == 0 ? value : QStringLiteral("1");
    };
    return buildCommand(*findButton(QLatin1String(button)), text, state).problem.message;
}

} // namespace

class TestCoreTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void followTheLanguage_data();
    void followTheLanguage();
};

// Runs after every row, so a row that fails while English is set does not leave the next row
// starting in English.
void TestCoreTexts::cleanup() {
    setLanguage(UiLanguage::Chinese);
}

void TestCoreTexts::followTheLanguage_data() {
    QTest::addColumn<MakeText>("make");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");

    QTest::newRow("send log label")
        << MakeText([] { return sentLines(rtu("012000"), false); })
        << QStringLiteral("请求握手命令:\n\r") << QStringLiteral("Handshake request:\n\r");
    QTest::newRow("PLC marker line and label")
        << MakeText([] { return sentLines(rtu("013B00"), true); })
        << QStringLiteral("西门子标准格式:\n\r查询运动状态:\n\r")
        << QStringLiteral("Siemens standard format:\n\rQuery motion state:\n\r");
    QTest::newRow("reply label with its value")
        << MakeText([] { return decodeReply(readReply(rtu("1A2100"))).logLine; })
        << QStringLiteral("查询设备地址:当前地址为1A\n\r")
        << QStringLiteral("Query address: current address is 1A\n\r");
    // This frame is built without rtu(), so its last two bytes are not the reference check and the
    // decoder reports the checksum error.
    QTest::newRow("checksum error line")
        << MakeText(
               [] { return decodeReply(readReply(QByteArray::fromHex("0120000000"))).logLine; })
        << QStringLiteral("接收数据校验错误(CRC)，未解码:\n\r")
        << QStringLiteral("Received data checksum error (CRC), not decoded:\n\r");
    QTest::newRow("motion state") << MakeText([] {
        return decodeReply(readReply(rtu("013B0401010101"))).texts.at(0).text;
    }) << QStringLiteral("运动中") << QStringLiteral("Moving");
    // A one-byte frame is too short to map to a PLC request.
    QTest::newRow("PLC refusal") << MakeText([] {
        return MapToPlcRequest(readFrame(QByteArray("\x01", 1), ProtocolMode::Rtu),
                               QStringLiteral("0"), false)
            .problem;
    }) << QStringLiteral("PLC模式：帧太短，无法映射，未发送")
                                 << QStringLiteral("PLC mode: frame too short to map, not sent");
    // 2147483648 is one past the largest 32-bit signed value, which is the upper bound the message
    // names.
    QTest::newRow("field out of range")
        << MakeText([] { return refusalOf("Command17", "Text12", QStringLiteral("2147483648")); })
        << QStringLiteral("“初速度”超出范围：必须在 -2147483648–2147483647 之间。未发送。")
        << QStringLiteral("“Start speed” is out of range: it must be within "
                          "-2147483648–2147483647. Not sent.");
    QTest::newRow("command file missing")
        << MakeText([] { return LoadCommandFile(QStringLiteral("/nonexistent/list.txt")).problem; })
        << QStringLiteral("无法读取命令文件 /nonexistent/list.txt：文件不存在")
        << QStringLiteral(
               "Cannot read command file /nonexistent/list.txt: the file does not exist");
    QTest::newRow("text without GBK code")
        << MakeText([] { return rawTextBytes(QStringLiteral("a😀")).problem; })
        << QStringLiteral("“字符串”中的字符“😀”在GBK字符集中没有编码。未处理。")
        << QStringLiteral("The character “😀” in “String” has no code in the GBK character set. Not "
                          "processed.");
    QTest::newRow("port without device")
        << MakeText([] {
               // The lookup returns an empty path for every port number, so COM3 has no device and
               // opening it gives the message below.
               CommPort port([](int) { return QString(); });
               qint16 number = 3;
               QString settings;
               return port.OpenCommPort(number, settings);
           })
        << QStringLiteral("无法打开串口 COM3：没有对应的串口设备。"
                          "请连接串口设备，或用环境变量 TORVANE_COM3 指定设备路径。")
        << QStringLiteral("Cannot open serial port COM3: there is no serial device for it. Connect "
                          "a serial device, or give its device path in the environment variable "
                          "TORVANE_COM3.");
}

void TestCoreTexts::followTheLanguage() {
    QFETCH(MakeText, make);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    // The order is Chinese, then English, then Chinese again. The last check shows that each text
    // is made from the language at call time and no English text is kept.
    QCOMPARE(make(), chinese);
    QVERIFY(setLanguage(UiLanguage::English));
    QCOMPARE(make(), english);
    QVERIFY(setLanguage(UiLanguage::Chinese));
    QCOMPARE(make(), chinese);
}

QTEST_MAIN(TestCoreTexts)
#include "tst_coretexts.moc"
