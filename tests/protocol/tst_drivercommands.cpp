// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FrameCodec.h"
#include "protocol/DriverCommands.h"
#include "ui/panels/Catalogue.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace torvane;

// Checks the driver command table against fixed expectations: each catalogue button's request
// frame, the send and reply log labels, which codes decode replies, PLC register counts, name
// lookup, and the line-speed and CAN rate code tables.
class TestDriverCommands : public QObject {
    Q_OBJECT

private slots:
    void everyCatalogueRequestFitsItsRow();
    void logLabels_data();
    void logLabels();
    void codesWithoutReplyDecoding();
    void plcReadRegisterCounts();
    void namesAreUniqueIdentifiers();
    void namesAcceptDashes();
    void lineSpeedCodes_data();
    void lineSpeedCodes();
    void lineSpeedTableRoundTrips();
    void canRateCodes();
};

// Every button builds a request whose code has a row and whose data length that row admits.
void TestDriverCommands::everyCatalogueRequestFitsItsRow() {
    // Any control not listed here reads as "1", and the loop below requires every button to build
    // with that text.
    const QHash<QString, QString> texts{{"Combo7", "Modbus RTU"},
                                        {"Combo6", "9600"},
                                        {"Combo9", "1M"},
                                        {"Text31", "3C 00"},
                                        {"Text33", "01 02 03 04 05 06"}};
    const ControlText text = [&texts](const char* control) {
        return texts.value(QString::fromLatin1(control), QStringLiteral("1"));
    };
    for (const CommandRow& button : commandCatalogue()) {
        FormState state;
        const BuildResult built = buildCommand(button, text, state);
        QVERIFY2(built.kind == BuildResult::Built, button.button);
        // In the RTU frame, byte 1 holds the command code and byte 2 the data length, followed by
        // that many data bytes and two trailing bytes. For example, a length of 2 gives 3 + 2 + 2
        // = 7 bytes.
        const QByteArray frame = frameRequest(built.request, ProtocolMode::Rtu).bytes;
        QCOMPARE(quint8(frame[1]), button.code);
        const DriverCommand* command = findDriverCommand(button.code);
        QVERIFY2(command != nullptr, button.button);
        const int length = quint8(frame[2]);
        QCOMPARE(frame.size(), 3 + length + 2);
        // Both bounds are inclusive, so a row with equal minimum and maximum admits only that one
        // length.
        QVERIFY2(length >= command->minDataLength && length <= command->maxDataLength,
                 button.button);
    }
}

// An empty expected label also matches a null one, because QString::fromUtf8 of a null pointer
// yields a null QString, which compares equal to an empty string.
void TestDriverCommands::logLabels_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("received");

    QTest::newRow("handshake") << 0x20 << "请求握手命令:"
                               << "请求握手命令:";
    QTest::newRow("address query") << 0x21 << "查询设备地址:"
                                   << "查询设备地址:当前地址为";
    QTest::newRow("baud query") << 0x23 << "查询当前波特率:"
                                << "查询当前波特率:当前波特率设置为";
    // This row checks that the label keeps its full-width comma and has not been turned into an
    // ASCII comma.
    QTest::newRow("full-width comma") << 0x33 << "设置32位运动速度，并恒速运动:"
                                      << "设置32位运动速度，并恒速运动:";
    QTest::newRow("register base") << 0x3F << "设置存储器偏移地址:"
                                   << "";
    QTest::newRow("read IO command") << 0x41 << ""
                                     << "读取IO取代命令:";
    // This is a case where the send and reply labels differ, so the two fields must not be filled
    // from one text.
    QTest::newRow("inputs") << 0x42 << "查询IN状态命令:"
                            << "查询 IN 1-5 状态:";
    QTest::newRow("input number") << 0x43 << "查询输入状态:"
                                  << "";
    QTest::newRow("speed factor") << 0x44 << "设置运动变速因子:"
                                  << "设置变速因子命令:";
    QTest::newRow("closed-loop error") << 0x64 << ""
                                       << "查询闭环错误代码:";
    QTest::newRow("CAN send") << 0x4C << ""
                              << "";
}

void TestDriverCommands::logLabels() {
    QFETCH(int, code);
    QFETCH(QString, sent);
    QFETCH(QString, received);
    const DriverCommand* command = findDriverCommand(quint8(code));
    QVERIFY(command != nullptr);
    QCOMPARE(QString::fromUtf8(command->sendLabel), sent);
    QCOMPARE(QString::fromUtf8(command->replyLabel), received);
}

void TestDriverCommands::codesWithoutReplyDecoding() {
    // Lists the codes expected to have no reply decoding. For example, 0x4C falls in 0x48–0x57 and
    // is undecoded, while 0x64 is decoded because the open range starts at 0x65.
    auto undecoded = [](int code) {
        return code == 0x3F || code == 0x43 || (code >= 0x48 && code <= 0x57) || code == 0x59 ||
               (code >= 0x5B && code <= 0x5F) || code == 0x61 || code == 0x63 || code >= 0x65 ||
               code < 0x20;
    };
    for (int code = 0; code <= 0xFF; ++code) {
        const DriverCommand* command = findDriverCommand(quint8(code));
        // A code with no row counts as undecoded. That is why codes below 0x20 and from 0x65 up
        // belong in the predicate.
        const bool decoded = command != nullptr && command->replyLabel != nullptr;
        // The failure message names the code in hex.
        QVERIFY2(decoded != undecoded(code), qPrintable(QString::number(code, 16)));
    }
}

void TestDriverCommands::plcReadRegisterCounts() {
    // These thirteen codes must report 2 registers, and every other code must report 0, including
    // codes that have no row.
    const QSet<int> twoRegisters{0x23, 0x26, 0x28, 0x2A, 0x2C, 0x2E, 0x30,
                                 0x36, 0x37, 0x39, 0x3B, 0x42, 0x43};
    for (int code = 0; code <= 0xFF; ++code) {
        const DriverCommand* command = findDriverCommand(quint8(code));
        const int registers = command != nullptr ? command->plcRegisters : 0;
        QCOMPARE(registers, twoRegisters.contains(code) ? 2 : 0);
    }
}

void TestDriverCommands::namesAreUniqueIdentifiers() {
    // A name is lowercase, starts with a letter, and joins its words with single underscores.
    // Leading, trailing or doubled underscores fail.
    static const QRegularExpression identifier(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)*$"));
    QSet<QString> names;
    QSet<int> codes;
    for (const DriverCommand& command : driverCommands()) {
        const QString name = QString::fromLatin1(command.name);
        QVERIFY2(identifier.match(name).hasMatch(), qPrintable(name));
        QVERIFY2(!names.contains(name), qPrintable(name));
        QVERIFY2(!codes.contains(command.code), qPrintable(name));
        names.insert(name);
        codes.insert(command.code);
        // Looking a name up must return the address of this same table entry.
        QCOMPARE(findDriverCommand(QStringView(name)), &command);
    }
}

void TestDriverCommands::namesAcceptDashes() {
    // A dashed name finds the same entry as the underscored one. Spaces and the empty name find
    // nothing.
    const DriverCommand* command = findDriverCommand(u"query-start-speed");
    QVERIFY(command != nullptr);
    QCOMPARE(command->code, quint8(0x26));
    QCOMPARE(findDriverCommand(u"query_start_speed"), command);
    QCOMPARE(findDriverCommand(u"query start speed"), nullptr);
    QCOMPARE(findDriverCommand(u""), nullptr);
}

void TestDriverCommands::lineSpeedCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    // Codes 4 to 11 cover 2400 to 57600. Code 0 means the text names no offered rate.
    QTest::newRow("slowest") << "2400" << 4;
    QTest::newRow("9600") << "9600" << 6;
    QTest::newRow("56000") << "56000" << 10;
    QTest::newRow("fastest") << "57600" << 11;
    QTest::newRow("not offered") << "115200" << 0;
    // Only the exact digits match, so surrounding spaces or a sign give 0.
    QTest::newRow("padded") << " 9600" << 0;
    QTest::newRow("signed") << "+9600" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestDriverCommands::lineSpeedCodes() {
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(int(baudRateCode(text)), code);
    // The reverse lookup is checked only for offered rates. Formatting the number back must
    // reproduce the input text exactly.
    if (code != 0) {
        QCOMPARE(QString::number(baudRateForCode(quint8(code))), text);
    }
}

void TestDriverCommands::lineSpeedTableRoundTrips() {
    for (int code = 0; code <= 0xFF; ++code) {
        const int rate = baudRateForCode(quint8(code));
        // Exactly codes 4 to 11 have a nonzero rate. All other byte values give 0.
        const bool listed = code >= 4 && code <= 11;
        QCOMPARE(rate != 0, listed);
        if (listed) {
            // Each listed rate maps back to its own code, so no two codes share a rate.
            QCOMPARE(baudCodeForRate(rate), std::optional<quint8>(quint8(code)));
        }
    }
    QCOMPARE(baudCodeForRate(115200), std::nullopt);
    QCOMPARE(kFirstBaudCode, quint8(4));
    QCOMPARE(kLastBaudCode, quint8(11));
}

void TestDriverCommands::canRateCodes() {
    // The list is in code order: index i gives code i + 1, so "1M" is 1 and "5K" is 18.
    const QStringList texts{"1M",   "900K", "800K", "750K", "600K", "500K", "400K", "250K", "200K",
                            "150K", "125K", "100K", "80K",  "50K",  "25K",  "20K",  "10K",  "5K"};
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(canRateCodeForText(texts[i]), std::optional<quint8>(quint8(i + 1)));
        QCOMPARE(int(canRateCode(texts[i])), i + 1);
    }
    // Matching is case-sensitive, and "1000K" is not accepted as another spelling of "1M".
    QCOMPARE(canRateCodeForText(u"1m"), std::nullopt);
    QCOMPARE(canRateCodeForText(u"1000K"), std::nullopt);
    // An empty text yields code 0 from canRateCode.
    QCOMPARE(int(canRateCode(QString())), 0);
}

QTEST_GUILESS_MAIN(TestDriverCommands)
#include "tst_drivercommands.moc"
