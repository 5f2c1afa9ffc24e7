// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxWatcher.h"
#include "OpenWorkbench.h"
#include "WireFrames.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

using namespace torvane;

namespace {

// "on" or "off" when the four controls of the mode agree, "mixed" otherwise.
QString plcControls(const OpenWorkbench& bench) {
    // Counts the enabled controls among the four; partial enabling shows as "mixed", so a test
    // notices controls that fall out of step with one another.
    int enabled = 0;
    for (const char* name : {"Command3", "Option3", "Option4", "Text34"}) {
        enabled += bench.get(name)->isEnabled() ? 1 : 0;
    }
    return enabled == 4   ? QStringLiteral("on")
           : enabled == 0 ? QStringLiteral("off")
                          : QStringLiteral("mixed");
}

} // namespace

class TestPlcMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkBoxSwitchesItsControls();
    void ioButtonsSwitchModeOff_data();
    void ioButtonsSwitchModeOff();
    void mapsButtonRequests_data();
    void mapsButtonRequests();
    void logNamesCommandAboveMarker();
    void registerBaseIsSentUnmapped_data();
    void registerBaseIsSentUnmapped();
    void registerBaseOutOfRange_data();
    void registerBaseOutOfRange();
    void unmappableFrameIsNotSent();
};

void TestPlcMode::checkBoxSwitchesItsControls() {
    // The workbench starts with the mode off, which leaves all four controls disabled.
    OpenWorkbench bench(false);
    QCOMPARE(plcControls(bench), QStringLiteral("off"));
    // Switching the mode on checks Check2 and enables all four controls, and switching it off
    // disables them again.
    bench.setPlcMode(true);
    QVERIFY(bench.get<QCheckBox>("Check2")->isChecked());
    QCOMPARE(plcControls(bench), QStringLiteral("on"));
    bench.setPlcMode(false);
    QCOMPARE(plcControls(bench), QStringLiteral("off"));
}

void TestPlcMode::ioButtonsSwitchModeOff_data() {
    QTest::addColumn<QString>("button");
    // Each of these buttons must uncheck Check2 and disable all four controls.
    QTest::newRow("read IO substitution") << "Command88";
    QTest::newRow("download IO substitution") << "Command81";
}

void TestPlcMode::ioButtonsSwitchModeOff() {
    QFETCH(QString, button);
    OpenWorkbench bench(false);
    bench.setPlcMode(true);
    bench.click(qPrintable(button));
    QVERIFY(!bench.get<QCheckBox>("Check2")->isChecked());
    QCOMPARE(plcControls(bench), QStringLiteral("off"));
}

void TestPlcMode::mapsButtonRequests_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("sent");
    // The base is typed into Text34, and the expected line is the mapped register request with its
    // CRC.
    QTest::newRow("handshake") << "Modbus RTU"
                               << "0"
                               << "Command12" << hex("0103002000004400");
    QTest::newRow("address change to 2") << "Modbus RTU"
                                         << "0"
                                         << "Command14" << hex("011000220002040200000071D6");
    QTest::newRow("line speed query, base 1000") << "Modbus RTU"
                                                 << "1000"
                                                 << "Command15" << hex("0103040B0002B4F9");
    // In ASC mode the mapped request still goes out as the binary register request.
    QTest::newRow("ASC handshake") << "Modbus ASC"
                                   << "0"
                                   << "Command12" << hex("0103002000004400");
    QTest::newRow("ASC address change") << "Modbus ASC"
                                        << "0"
                                        << "Command14" << hex("011000220002040200000071D6");
    // 65535 is only typed into Text34 and never sent with Command3, yet it still applies: 65535 +
    // 0x20 wraps to 0x1F.
    QTest::newRow("base edited but not sent") << "Modbus RTU"
                                              << "65535"
                                              << "Command12" << hex("0103001F0000740C");
}

void TestPlcMode::mapsButtonRequests() {
    QFETCH(QString, mode);
    QFETCH(QString, base);
    QFETCH(QString, button);
    QFETCH(QByteArray, sent);
    OpenWorkbench bench;
    bench.get<QComboBox>("Combo7")->setEditText(mode);
    bench.type("Text7", QStringLiteral("2"));
    bench.setPlcMode(true);
    bench.type("Text34", base);
    bench.click(qPrintable(button));
    // QTRY_COMPARE keeps polling because the request reaches the line asynchronously.
    QTRY_COMPARE(bench.line().toHex(' '), sent.toHex(' '));
    // Label44 shows the count of bytes sent, for example 8 for a register read.
    QTRY_COMPARE(bench.get<QLabel>("Label44")->text(), QString::number(sent.size()));
    // Sending a mapped request leaves the mode on.
    QVERIFY(bench.get<QCheckBox>("Check2")->isChecked());
}

void TestPlcMode::logNamesCommandAboveMarker() {
    OpenWorkbench bench;
    bench.setPlcMode(true);
    bench.click("Command12");
    // The log shows the bytes as ASCII, with control bytes drawn as Unicode control pictures, then
    // as hex, then the marker line and the command's name, each followed by LF CR.
    QTRY_COMPARE(bench.window->sendLog().text(),
                 QStringLiteral("SndAsc:\u2401\u2403\u2400 \u2400\u2400D\u2400"
                                "\nSndHex:01 03 00 20 00 00 44 00 \n西门子标准格式:\n\r"
                                "请求握手命令:\n\r"));
}

void TestPlcMode::registerBaseIsSentUnmapped_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QByteArray>("sent");
    // With Option4 chosen, Command3 sends the base as a drive frame with code 0x3F and a 4-byte
    // value: 1000 is 00 00 03 E8.
    QTest::newRow("1000") << "1000" << hex("013F04000003E8FFB1");
    // 65503 is the largest base accepted; 65504 is refused in the next test.
    QTest::newRow("65503, the highest accepted") << "65503" << hex("013F040000FFDFFF67");
}

// The base goes out in the drivers' own form and the mode is on again afterwards.
void TestPlcMode::registerBaseIsSentUnmapped() {
    QFETCH(QString, base);
    QFETCH(QByteArray, sent);
    OpenWorkbench bench;
    bench.setPlcMode(true);
    bench.get<QRadioButton>("Option4")->setChecked(true);
    bench.type("Text34", base);
    bench.click("Command3");
    QTRY_COMPARE(bench.line().toHex(' '), sent.toHex(' '));
    QVERIFY(bench.get<QCheckBox>("Check2")->isChecked());
    QCOMPARE(plcControls(bench), QStringLiteral("on"));
    // The log names the command but has no marker line, because the frame was not mapped.
    QVERIFY(bench.window->sendLog().text().contains(QStringLiteral("设置存储器偏移地址:")));
    QVERIFY(!bench.window->sendLog().text().contains(QStringLiteral("西门子标准格式")));
}

void TestPlcMode::registerBaseOutOfRange_data() {
    QTest::addColumn<QString>("base");
    // Both values lie just outside the accepted range of 0 to 65503.
    QTest::newRow("65504") << "65504";
    QTest::newRow("-1") << "-1";
}

void TestPlcMode::registerBaseOutOfRange() {
    QFETCH(QString, base);
    OpenWorkbench bench;
    // Records the message box that is shown instead of sending anything.
    MessageBoxWatcher boxes;
    bench.setPlcMode(true);
    bench.type("Text34", base);
    bench.click("Command3");
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("偏移地址超出范围,请设置0-65500之间")});
    QCOMPARE(boxes.titles, QStringList{QStringLiteral("系统提示")});
    // A refused base also switches the mode off and writes nothing to the log.
    QVERIFY(!bench.get<QCheckBox>("Check2")->isChecked());
    QCOMPARE(plcControls(bench), QStringLiteral("off"));
    QCOMPARE(bench.window->sendLog().text(), QString());
    // Nothing went out before the next request.
    bench.click("Command12");
    // With the mode off, the handshake is the unmapped drive frame 01 20 00 with its CRC.
    QTRY_COMPARE(bench.line().toHex(' '), hex("01200039C0").toHex(' '));
}

// Only a replayed command-list line can carry more than 20 data bytes.
void TestPlcMode::unmappableFrameIsNotSent() {
    OpenWorkbench bench;
    bench.setPlcMode(true);
    bench.get<QRadioButton>("Option4")->setChecked(true);
    // The frame goes straight to SendComm with 21 data bytes, so no button is involved.
    bench.window->SendComm(hex("014C15"
                               "0102030405060708090A0B0C0D0E0F101112131415"
                               "0000"));
    // The reason for the refusal is written to the send log.
    QVERIFY(bench.window->sendLog().text().contains(QStringLiteral("数据长度 21")));
    // Label44 counts 0 bytes, so nothing reached the line.
    QTRY_COMPARE(bench.get<QLabel>("Label44")->text(), QStringLiteral("0"));
    bench.setPlcMode(false);
    // Once the mode is off, the next handshake is the first thing the line carries, and it goes
    // out unmapped.
    bench.click("Command12");
    QTRY_COMPARE(bench.line().toHex(' '), hex("01200039C0").toHex(' '));
}

QTEST_MAIN(TestPlcMode)
#include "tst_plcmode.moc"
