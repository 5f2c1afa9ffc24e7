// SPDX-License-Identifier: GPL-3.0-or-later
#include "PtyPair.h"
#include "WireFrames.h"
#include "serial/CommPort.h"
#include "ui/FrmMain.h"
#include "ui/widgets/Lamp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace torvane;

namespace {

// Expected frames are built here from hex text, with checksums written independently of the
// workbench's codec and checked against the protocol's worked examples (checksumsOfTheTest).

// Two upper-case digits and a blank per byte, the way recorded and captured lines read.
QString pairs(const QByteArray& bytes) {
    // Each byte becomes two upper-case hex digits and one trailing blank, so the bytes 0x01 0x3C
    // give "01 3C ", with a blank at the end as well.
    QString text;
    // Iterating by char gives signed values on most platforms, so the cast to quint8 below keeps
    // 0xFF as "FF" rather than a sign-extended number.
    for (const char c : bytes) {
        text +=
            QStringLiteral("%1 ").arg(static_cast<quint8>(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// What a capture stores: the frame from its second byte through its third-last.
QString captured(const QByteArray& frame) {
    // Drops the first byte and the last two. For an RTU frame that means the address and the two
    // checksum bytes: the five bytes of rtu("01 3C 00") leave "3C 00 ". For an ASC frame it drops
    // the colon and CR LF, leaving the hex characters themselves.
    return pairs(frame.mid(1, frame.size() - 3));
}

// Four-byte marker that receiveSentSoFar writes after the clicks' frames. No expected frame in the
// data rows ends with it.
const QByteArray kSentinel("\xA5\x5A\xC3\x3C", 4);

} // namespace

// Drives the main window's parameter, motion and IO panels through named controls and checks the
// bytes on a pseudo-terminal, the record list, Text31 and the status bar. Every test except
// checksumsOfTheTest gets a fresh window with COM1 open.
class TestMotionPanels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksumsOfTheTest();
    void init();
    void cleanup();
    void clicksSendRequests_data();
    void clicksSendRequests();
    void plcOptionFollowsButton_data();
    void plcOptionFollowsButton();
    void panelsShowDocumentedTexts();
    void panelsLookAsDocumented();
    void lampsStandOverTheirLegend();

private:
    // Applies one text step to a named control; on failure it records a test failure and returns,
    // so callers must check currentTestFailed.
    void apply(const QString& step);
    // Appends to received and leaves it holding only the clicks' bytes, with the marker stripped.
    void receiveSentSoFar(QByteArray& received);

    // Created in init before the window, so the window can open its slave side; destroyed after
    // the window in cleanup.
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<FrmMain> m_window;
};

// Pins the expected-frame helpers to known answers, so a mismatch in clicksSendRequests points at
// the window and not at hex, rtu or asc.
void TestMotionPanels::checksumsOfTheTest() {
    // The nine-digit ASCII string is the customary CRC check input; its result fixes the
    // polynomial, initial value and reflection in one comparison.
    QCOMPARE(referenceCrc("123456789"), quint16(0x4B37));
    // rtu appends the two checksum bytes after the data unchanged; 39 C0 follows 01 20 00 here.
    QCOMPARE(rtu("01 20 00"), hex("01 20 00 39 C0"));
    QCOMPARE(rtu("01 25 04 00 00 00 64"), hex("01 25 04 00 00 00 64 FC DE"));
    QCOMPARE(rtu("01 22 01 02"), hex("01 22 01 02 21 83"));
    QCOMPARE(rtu("01 31 04 00 00 27 10"), hex("01 31 04 00 00 27 10 E4 1D"));
    // An ASC frame is a colon, the data as upper-case hex, a one-byte check and CR LF. Here
    // 01+20+00 = 0x21, and 0x100−0x21 = 0xDF.
    QCOMPARE(asc("01 20 00"), QByteArray(":012000DF\r\n"));
    QCOMPARE(asc("01 25 04 00 00 00 64"), QByteArray(":0125040000006472\r\n"));
    QCOMPARE(asc("01 22 01 02"), QByteArray(":01220102DA\r\n"));
    // E0+20+00 = 0x100, which wraps to 0 in one byte, so the check byte is 00, not 100.
    QCOMPARE(asc("E0 20 00"), QByteArray(":E0200000\r\n"));
}

void TestMotionPanels::init() {
    // This test only compares helper output and needs no port or window, so it skips the setup
    // that could fail without a pseudo-terminal.
    if (QByteArray(QTest::currentTestFunction()) == "checksumsOfTheTest") {
        return;
    }
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isValid());
    // The COM1 name is mapped to the pty's slave path through the environment before the window is
    // built, so typing "COM1" below reaches the far side that drain reads.
    qputenv("TORVANE_COM1", m_pty->slavePath().toLocal8Bit());
    m_window = std::make_unique<FrmMain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->control<QComboBox>("Combo1")->setEditText(QStringLiteral("COM1"));
    // Command32 opens the port named in Combo1; the isOpen check stops every test early if that
    // failed.
    QTest::mouseClick(m_window->control<QPushButton>("Command32"), Qt::LeftButton);
    QVERIFY(m_window->port().isOpen());
    // Opening the port may leave a message, and clicksSendRequests treats any status text as a
    // refusal, so it must start empty.
    m_window->statusBar()->clearMessage();
}

void TestMotionPanels::cleanup() {
    // The window and its open port go first, then the pty pair, the reverse of creation.
    m_window.reset();
    m_pty.reset();
    // Removed so no later test or process inherits the slave path of a pty that is gone.
    qunsetenv("TORVANE_COM1");
}

// "Name=text" sets a box, a combo's text or a check box ("1" ticks it); "Name" clicks it.
void TestMotionPanels::apply(const QString& step) {
    // Without '=' this is −1, and left(−1) returns the whole step as the name, so "Command17" is a
    // click.
    const qsizetype equals = step.indexOf(u'=');
    const QString name = step.left(equals);
    // Only the first 60 characters go into failure messages, because some steps carry hundreds of
    // characters, such as 255 "00 " pairs.
    const QByteArray what = step.left(60).toUtf8();
    auto* control = m_window->control<QWidget>(name);
    QVERIFY2(control != nullptr, what.constData());
    // A click step must name a visible button; clicking a hidden one would fail silently, so it is
    // a test failure.
    if (equals < 0) {
        auto* button = qobject_cast<QAbstractButton*>(control);
        QVERIFY2(button != nullptr && button->isVisible(), what.constData());
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    // Everything after the first '=' is the value, so "Text31=" sets an empty text and "Text31=
    // " sets three blanks.
    const QString value = step.mid(equals + 1);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setEditText(value);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        // Only the exact text "1" ticks the box; any other value unticks it.
        check->setChecked(value == QStringLiteral("1"));
    } else {
        // A value step for a control that is not an edit, combo or check box fails with the step's
        // text.
        QFAIL(what.constData());
    }
}

// Everything the far side has received up to now: a marker frame is sent behind the clicks'
// frames and the bytes are read until it arrives.
void TestMotionPanels::receiveSentSoFar(QByteArray& received) {
    // The marker goes through the window's own send path after the clicks' frames, so once it
    // arrives everything sent before it has arrived too.
    m_window->SendComm(kSentinel);
    // QTRY re-evaluates the whole expression each pass, so every pass appends what drain returned.
    // It fails after 3000 ms without the marker.
    QTRY_VERIFY_WITH_TIMEOUT((received += m_pty->drain(0)).endsWith(kSentinel), 3000);
    // Bytes in front of the marker are exactly what the steps sent; an empty result means nothing
    // was sent.
    received.chop(kSentinel.size());
}

// Each row gives the steps, the exact bytes expected on the wire, the expected List1 lines,
// Text31's expected text and whether a refusal message must appear.
void TestMotionPanels::clicksSendRequests_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("text31"); // null: Text31 keeps what the steps typed
    // True when the status bar must carry a message after the steps; false rows require it to stay
    // empty.
    QTest::addColumn<bool>("refused");

    // A plain send: List1 stays empty, Text31 keeps what was typed and there is no message.
    auto sent = [](const char* name, const QStringList& steps, const QByteArray& wire) {
        QTest::newRow(name) << steps << wire << QStringList() << QString() << false;
    };
    // A record button sends the frame and also puts it into List1 as one line of pairs text.
    auto recorded = [](const char* name, const QStringList& steps, const QByteArray& frame) {
        QTest::newRow(name) << steps << frame << QStringList{pairs(frame)} << QString() << false;
    };
    // A capture button sends nothing; Text31 must hold the given text afterwards.
    auto capturedOnly = [](const char* name, const QStringList& steps, const QString& text) {
        QTest::newRow(name) << steps << QByteArray() << QStringList() << text << false;
    };
    // A refused click sends nothing and must leave a status message.
    auto refused = [](const char* name, const QStringList& steps) {
        QTest::newRow(name) << steps << QByteArray() << QStringList() << QString() << true;
    };
    // Selecting this text in Combo7 makes the following clicks send ASC frames instead of RTU.
    const QString ascMode = QStringLiteral("Combo7=Modbus ASC");

    // Parameter panel: set buttons, worked examples and lenient numbers.
    sent("初速度 100, worked example", {"Text12=100", "Command17"},
         hex("01 25 04 00 00 00 64 FC DE"));
    sent("初速度 100 in ASC, worked example", {ascMode, "Command17"},
         QByteArray(":0125040000006472\r\n"));
    // With no step, the box's initial value is sent: 10000 is 00 00 27 10.
    sent("最大速度 initial 10000", {"Command24"}, rtu("01 27 04 00 00 27 10"));
    sent("末速度 initial 1000", {"Command25"}, rtu("01 29 04 00 00 03 E8"));
    // Negative values go out as 32-bit two's complement: −1 is FF FF FF FF, −10000 is FF FF D8 F0.
    sent("末速度 -1", {"Text14=-1", "Command25"}, rtu("01 29 04 FF FF FF FF"));
    sent("加速度 -10000", {"Text15=-10000", "Command26"}, rtu("01 2B 04 FF FF D8 F0"));
    // Lenient parsing: a blank inside the number is ignored, so "1 000" sends 1000.
    sent("减速度 blank inside 1 000", {"Text16=1 000", "Command27"}, rtu("01 2D 04 00 00 03 E8"));
    // An empty box is sent as 0, not refused.
    sent("归零速度 empty box sends 0", {"Text29=", "Command64"}, rtu("01 2F 04 00 00 00 00"));
    // Exponent form is accepted: 1e3 gives 1000 = 00 00 03 E8.
    sent("初速度 1e3", {"Text12=1e3", "Command17"}, rtu("01 25 04 00 00 03 E8"));
    // The &H prefix reads the rest as hex, so &H10 is 16.
    sent("初速度 &H10", {"Text12=&H10", "Command17"}, rtu("01 25 04 00 00 00 10"));
    // Parsing stops at the first non-numeric character, so "12abc" sends 12.
    sent("初速度 12abc", {"Text12=12abc", "Command17"}, rtu("01 25 04 00 00 00 0C"));
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    sent("初速度 2.5 ties to even", {"Text12=2.5", "Command17"}, rtu("01 25 04 00 00 00 02"));
    sent("初速度 3.5 ties to even", {"Text12=3.5", "Command17"}, rtu("01 25 04 00 00 00 04"));
    // The lowest 32-bit signed value is accepted, while 2147483648, one above the highest, is
    // refused.
    sent("初速度 lowest 32-bit", {"Text12=-2147483648", "Command17"}, rtu("01 25 04 80 00 00 00"));
    refused("初速度 2147483648 does not fit", {"Text12=2147483648", "Command17"});
    sent("加速度 -1 in ASC", {ascMode, "Text15=-1", "Command26"}, asc("01 2B 04 FF FF FF FF"));

    // Parameter panel: queries and zeroing.
    sent("? start speed", {"Command57"}, rtu("01 26 00"));
    sent("? maximum speed", {"Command58"}, rtu("01 28 00"));
    sent("? end speed", {"Command59"}, rtu("01 2A 00"));
    sent("? acceleration", {"Command60"}, rtu("01 2C 00"));
    // The address box is read as hex, so "10" puts 0x10 first in the frame and "1A" puts 0x1A.
    sent("? deceleration, address 10 is 0x10", {"Text23=10", "Command61"}, rtu("10 2E 00"));
    sent("? homing speed", {"Command62"}, rtu("01 30 00"));
    sent("? acceleration in ASC", {ascMode, "Command60"}, asc("01 2C 00"));
    sent("运动速度 address 1A", {"Text23=1A", "Command28"}, rtu("1A 36 00"));
    sent("绝对位置", {"Command30"}, rtu("01 37 00"));
    sent("相对位置", {"Command31"}, rtu("01 39 00"));
    sent("运动状态", {"Command29"}, rtu("01 3B 00"));
    sent("0 absolute", {"Command66"}, rtu("01 38 00"));
    sent("0 relative", {"Command67"}, rtu("01 3A 00"));
    // An address above FF does not fit its byte and is refused.
    refused("address 100 does not fit", {"Text23=100", "Command28"});

    // Parameter panel: record companions.
    recorded("> 运动速度", {"Command51"}, rtu("01 36 00"));
    recorded("> 绝对位置", {"Command52"}, rtu("01 37 00"));
    recorded("> 相对位置", {"Command53"}, rtu("01 39 00"));
    recorded("> 运动状态", {"Command43"}, rtu("01 3B 00"));
    recorded("> 0 absolute", {"Command69"}, rtu("01 38 00"));
    recorded("> 0 relative", {"Command70"}, rtu("01 3A 00"));
    recorded("> in ASC records the ASC text", {ascMode, "Command52"}, asc("01 37 00"));
    // The > button records once and the plain button does not record, so two frames go out but
    // List1 holds one line.
    QTest::newRow("> then the plain button records once")
        << QStringList{"Command52", "Command30"} << rtu("01 37 00") + rtu("01 37 00")
        << QStringList{pairs(rtu("01 37 00"))} << QString() << false;

    // Motion panel: moves, homing, stops.
    sent("运动 10000, worked example", {"Command18"}, hex("01 31 04 00 00 27 10 E4 1D"));
    sent("运动 -10000", {"Text8=-10000", "Command18"}, rtu("01 31 04 FF FF D8 F0"));
    sent("绝对位置 same number under 0x50", {"Command74"}, rtu("01 50 04 00 00 27 10"));
    sent("方向运动 1, 1000", {"Combo3=1", "Command19"}, rtu("01 32 04 01 00 03 E8"));
    // 16777217 is 0x1000001; only the low 24 bits 00 00 01 follow the direction byte.
    sent("方向运动 2^24+1 keeps low 24 bits", {"Text9=16777217", "Command19"},
         rtu("01 32 04 00 00 00 01"));
    // 20000000 is 0x1312D00, and its low 24 bits 31 2D 00 are sent.
    sent("方向运动 20000000", {"Text9=20000000", "Command19"}, rtu("01 32 04 00 31 2D 00"));
    sent("方向运动 -1", {"Text9=-1", "Command19"}, rtu("01 32 04 00 FF FF FF"));
    // 2^32 is beyond 32 bits and is refused, whereas values up to that only lose their top byte.
    refused("方向运动 amount beyond 32 bits", {"Text9=4294967296", "Command19"});
    sent("恒速运动", {"Command20"}, rtu("01 33 04 00 00 27 10"));
    // Combo4 is read as decimal, so 10 is 0x0A; it also rounds halves to even like the boxes.
    sent("恒速方向 10 is decimal", {"Combo4=10", "Command21"}, rtu("01 34 04 0A 00 27 10"));
    sent("恒速方向 2.5 ties to even", {"Combo4=2.5", "Command21"}, rtu("01 34 04 02 00 27 10"));
    refused("恒速方向 256 does not fit", {"Combo4=256", "Command21"});
    sent("执行", {"Command65"}, rtu("01 35 04 00 00 27 10"));
    sent("归零2 direction 1", {"Combo5=1", "Command7"}, rtu("01 4E 01 01"));
    // Combo5 is read as hex, unlike Combo4: "10" sends 0x10 and "FF" sends 0xFF.
    sent("归零1 10 is hex", {"Combo5=10", "Command76"}, rtu("01 3E 01 10"));
    sent("归零3 FF", {"Combo5=FF", "Command75"}, rtu("01 4F 01 FF"));
    refused("归零2 100 does not fit", {"Combo5=100", "Command7"});
    sent("减速停止", {"Command22"}, rtu("01 3D 00"));
    sent("立即停止", {"Command23"}, rtu("01 3C 00"));
    sent("立即停止 in ASC", {ascMode, "Command23"}, asc("01 3C 00"));
    sent("运动 in ASC", {ascMode, "Command18"}, asc("01 31 04 00 00 27 10"));

    // Motion panel: record companions.
    QTest::newRow("> 运动, worked example")
        << QStringList{"Command38"} << rtu("01 31 04 00 00 27 10")
        << QStringList{QStringLiteral("01 31 04 00 00 27 10 E4 1D ")} << QString() << false;
    recorded("> 方向运动", {"Command39"}, rtu("01 32 04 00 00 03 E8"));
    recorded("> 恒速运动", {"Command40"}, rtu("01 33 04 00 00 27 10"));
    recorded("> 恒速方向", {"Command41"}, rtu("01 34 04 00 00 27 10"));
    recorded("> 归零2", {"Command42"}, rtu("01 4E 01 00"));
    recorded("> 减速停止", {"Command44"}, rtu("01 3D 00"));
    recorded("> 立即停止", {"Command45"}, rtu("01 3C 00"));
    recorded("> 执行", {"Command68"}, rtu("01 35 04 00 00 27 10"));

    // Motion panel: capture companions write Text31 and send nothing.
    capturedOnly("↓ 运动, worked example", {"Command82"}, QStringLiteral("31 04 00 00 27 10 "));
    capturedOnly("↓ 方向运动", {"Command83"}, QStringLiteral("32 04 00 00 03 E8 "));
    capturedOnly("↓ 恒速运动", {"Command84"}, QStringLiteral("33 04 00 00 27 10 "));
    capturedOnly("↓ 恒速方向", {"Command85"}, QStringLiteral("34 04 00 00 27 10 "));
    capturedOnly("↓ 归零2", {"Combo5=1", "Command86"}, QStringLiteral("4E 01 01 "));
    capturedOnly("↓ 执行", {"Command87"}, QStringLiteral("35 04 00 00 27 10 "));
    capturedOnly("↓ 减速停止", {"Command89"}, QStringLiteral("3D 00 "));
    capturedOnly("↓ 立即停止, worked example", {"Command90"}, QStringLiteral("3C 00 "));
    // In ASC mode the capture holds the codes of the frame's hex characters, not the decoded
    // bytes.
    capturedOnly("↓ 运动 in ASC holds the text's codes", {ascMode, "Command82"},
                 captured(asc("01 31 04 00 00 27 10")));
    // A capture replaces Text31's previous text instead of appending to it.
    capturedOnly("↓ replaces what Text31 held", {"Text31=AA BB", "Command89"},
                 QStringLiteral("3D 00 "));
    // The refused capture must not stay armed: the later 运动 click is sent normally and Text31
    // stays empty. A message from the refusal must still be there.
    QTest::newRow("↓ refused value clears its flag")
        << QStringList{"Text8=2147483648", "Command82", "Text8=5", "Command18"}
        << rtu("01 31 04 00 00 00 05") << QStringList() << QString() << true;

    // IO substitution: the input number of Combo8.
    sent("? worked example", {"Command88"}, rtu("01 41 01 01"));
    sent("? switches PLC mode off", {"Check2=1", "Command88"}, rtu("01 41 01 01"));
    // The leftmost character is IN5 and sets bit 0x10, matching the legend "IN序号  54321".
    sent("? 10000 is IN5", {"Combo8=10000", "Command88"}, rtu("01 41 01 10"));
    sent("? 11111", {"Combo8=11111", "Command88"}, rtu("01 41 01 1F"));
    // Short text is aligned from the left, so "1" is IN5 (0x10) and "0010" sets IN3 (0x04).
    sent("? short text 1 is IN5", {"Combo8=1", "Command88"}, rtu("01 41 01 10"));
    sent("? short text 0010", {"Combo8=0010", "Command88"}, rtu("01 41 01 04"));
    sent("? empty text", {"Combo8=", "Command88"}, rtu("01 41 01 00"));
    // Only the first five characters count: "101011" reads as 10101 = 0x15.
    sent("? sixth character ignored", {"Combo8=101011", "Command88"}, rtu("01 41 01 15"));
    // Any character other than '1' counts as 0, so "2x101" gives 00101 = 0x05.
    sent("? other characters count 0", {"Combo8=2x101", "Command88"}, rtu("01 41 01 05"));
    // In ASC mode these buttons send nothing, and this is not a refusal because no message
    // appears.
    sent("? disabled in ASC", {ascMode, "Command88"}, QByteArray());

    // IO substitution: 下载 of typed and captured texts, always RTU.
    sent("下载 worked example", {"Text31=31 04 00 00 27 10 ", "Combo8=00101", "Command81"},
         rtu("01 40 07 05 31 04 00 00 27 10"));
    QTest::newRow("下载 of a capture") << QStringList{"Combo8=00101", "Command82", "Command81"}
                                       << rtu("01 40 07 05 31 04 00 00 27 10") << QStringList()
                                       << QStringLiteral("31 04 00 00 27 10 ") << false;
    // Blanks are removed before pairing, so "1 2 3" becomes "123", split into 12 and a lone 3 sent
    // as 03.
    sent("下载 digits between blanks", {"Text31=1 2 3", "Command81"}, rtu("01 40 03 01 12 03"));
    // Only blanks leaves no command bytes, so the frame carries length 1 and the input byte alone.
    sent("下载 blanks only", {"Text31=   ", "Command81"}, rtu("01 40 01 01"));
    // An empty Text31 sends nothing and shows no message.
    sent("下载 empty sends nothing", {"Text31=", "Command81"}, QByteArray());
    // An odd final digit becomes its own byte: "ABC" gives AB and 0C.
    sent("下载 odd count", {"Text31=ABC", "Command81"}, rtu("01 40 03 01 AB 0C"));
    sent("下载 lower case", {"Text31=1a ff", "Command81"}, rtu("01 40 03 01 1A FF"));
    // A pair with a non-hex digit refuses the whole download, and the message names the IO取代命令
    // field.
    refused("下载 pair not hex", {"Text31=1z z1 ff", "Command81"});
    sent("下载 address 1A", {"Text23=1A", "Text31=3C 00", "Command81"}, rtu("1A 40 03 01 3C 00"));
    sent("下载 switches PLC mode off", {"Check2=1", "Text31=3C 00", "Command81"},
         rtu("01 40 03 01 3C 00"));
    sent("下载 disabled in ASC", {ascMode, "Text31=3C 00", "Command81"}, QByteArray());
    // The ASC capture of 立即停止 holds the eight character codes of "013C00C3". Downloaded in RTU,
    // they become eight command bytes, and with the input byte the length is 09.
    QTest::newRow("下载 of an ASC capture in RTU")
        << QStringList{ascMode, "Command90", "Combo7=Modbus RTU", "Command81"}
        << rtu("01 40 09 01 30 31 33 43 30 30 43 33") << QStringList()
        << QStringLiteral("30 31 33 43 30 30 43 33 ") << false;
    // 254 command bytes plus the input byte make 255 = FF, the largest length one byte holds.
    sent("下载 254 command bytes", {"Text31=" + QStringLiteral("00 ").repeated(254), "Command81"},
         rtu("01 40 FF 01" + QByteArray(254 * 2, '0')));
    // 255 command bytes would need length 256, which does not fit, so the download is refused.
    refused("下载 255 command bytes",
            {"Text31=" + QStringLiteral("00 ").repeated(255), "Command81"});
}

// Runs the steps, collects the wire bytes up to the marker, then checks List1, Text31, the record
// and capture flags, and the status message.
void TestMotionPanels::clicksSendRequests() {
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, wire);
    QFETCH(QStringList, list);
    QFETCH(QString, text31);
    QFETCH(bool, refused);

    // The last text typed into Text31, expected back when a row gives a null text31.
    QString typed31;
    for (const QString& step : steps) {
        apply(step);
        // A failed QVERIFY inside apply returns only from apply, so the test must stop here
        // itself.
        if (QTest::currentTestFailed()) {
            return;
        }
        // "Text31=" is seven characters, so mid(7) is the typed value.
        if (step.startsWith(QStringLiteral("Text31="))) {
            typed31 = step.mid(7);
        }
    }
    // Rows that tick Check2 expect ? and 下载 to untick it; every other row must leave it off.
    QVERIFY2(!m_window->control<QCheckBox>("Check2")->isChecked(), "PLC mode left on");
    QByteArray received;
    receiveSentSoFar(received);
    // A missing marker fails inside receiveSentSoFar, and comparing half-read bytes would only add
    // noise.
    if (QTest::currentTestFailed()) {
        return;
    }
    // Compares whole byte sequences, so an extra or missing frame, or a wrong checksum, all fail.
    QCOMPARE(received, wire);

    QStringList lines;
    auto* list1 = m_window->control<QListWidget>("List1");
    for (int i = 0; i < list1->count(); ++i) {
        lines << list1->item(i)->text();
    }
    QCOMPARE(lines, list);
    // A null text31 means the steps' own typing, or an empty text when no step typed into Text31.
    QCOMPARE(m_window->control<QLineEdit>("Text31")->text(), text31.isNull() ? typed31 : text31);
    // No > or ↓ click may leave a flag set, whether its click was sent or refused, or it would
    // change the next unrelated click.
    QVERIFY(!m_window->state().RecordToList && !m_window->state().CaptureToIoCommand);
    const QString message = m_window->statusBar()->currentMessage();
    // A refusal is detected only by a non-empty status message; accepted rows must leave it empty.
    QCOMPARE(!message.isEmpty(), refused);
    // Only download refusals are checked for the field name in the message.
    if (refused && steps.last() == QStringLiteral("Command81")) {
        // Too many bytes for one length byte, or a pair that is not hex: named by the field.
        QVERIFY2(message.contains(QStringLiteral("IO取代命令")), qPrintable(message));
    }
}

// Option3 and Option4 are the 读 and 写 choices per the row names. Set and motion buttons select 写,
// query buttons 读, and the two stop buttons leave the choice as it was.
void TestMotionPanels::plcOptionFollowsButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("set button writes") << "Command17"
                                       << "Option3"
                                       << "Option4";
    QTest::newRow("? reads") << "Command57"
                             << "Option4"
                             << "Option3";
    QTest::newRow("0 absolute reads") << "Command66"
                                      << "Option4"
                                      << "Option3";
    QTest::newRow("0 relative reads") << "Command67"
                                      << "Option4"
                                      << "Option3";
    QTest::newRow("运动状态 reads") << "Command29"
                                    << "Option4"
                                    << "Option3";
    QTest::newRow("运动 writes") << "Command18"
                                 << "Option3"
                                 << "Option4";
    QTest::newRow("归零1 writes") << "Command76"
                                  << "Option3"
                                  << "Option4";
    QTest::newRow("减速停止 leaves 读") << "Command22"
                                        << "Option3"
                                        << "Option3";
    QTest::newRow("立即停止 leaves 写") << "Command23"
                                        << "Option4"
                                        << "Option4";
}

void TestMotionPanels::plcOptionFollowsButton() {
    QFETCH(QString, button);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // The opposite option is checked first, so a passing check below shows the click changed it,
    // except for the rows where before equals after.
    m_window->control<QAbstractButton>(before)->setChecked(true);
    QTest::mouseClick(m_window->control<QAbstractButton>(button), Qt::LeftButton);
    QVERIFY(m_window->control<QAbstractButton>(after)->isChecked());
}

void TestMotionPanels::panelsShowDocumentedTexts() {
    const struct {
        const char* name;
        const char* text;
    } kTexts[] = {
        {"Label7", "新设值      查询值             运动相关查询"},
        {"Command17", "初速度"},
        {"Text12", "100"},
        {"Command57", "?"},
        {"Text27", "0"},
        {"Command24", "最大速度"},
        {"Text13", "10000"},
        {"Command58", "?"},
        {"Text26", "0"},
        {"Command25", "末速度"},
        {"Text14", "1000"},
        {"Command59", "?"},
        {"Text25", "0"},
        {"Command26", "加速度"},
        {"Text15", "10000"},
        {"Command60", "?"},
        {"Text24", "0"},
        {"Command27", "减速度"},
        {"Text16", "10000"},
        {"Command61", "?"},
        {"Text6", "0"},
        {"Command64", "归零速度"},
        {"Text29", "10000"},
        {"Command62", "?"},
        {"Text28", "0"},
        {"Command28", "运动速度"},
        {"Command51", ">"},
        {"Text17", "0"},
        {"Command30", "绝对位置"},
        {"Command52", ">"},
        {"Text18", "0"},
        {"Command66", "0"},
        {"Command69", ">"},
        {"Command31", "相对位置"},
        {"Command53", ">"},
        {"Text19", "0"},
        {"Command67", "0"},
        {"Command70", ">"},
        {"Command29", "运动状态"},
        {"Command43", ">"},
        {"Label15", "停止"},
        {"Label41", "左限右限零点"},
        {"Label20", "位置运动: 正/负方向脉冲数:"},
        {"Text8", "10000"},
        {"Command74", "绝对位置"},
        {"Command82", "↓"},
        {"Command18", "运动"},
        {"Command38", ">"},
        {"Label21", "方向:"},
        {"Combo3", "0"},
        {"Label22", "脉冲数:"},
        {"Text9", "1000"},
        {"Command83", "↓"},
        {"Command19", "运动"},
        {"Command39", ">"},
        {"Label24", "恒速运动: 正/负方向速度:"},
        {"Text10", "10000"},
        {"Command84", "↓"},
        {"Command20", "运动"},
        {"Command40", ">"},
        {"Label25", "方向:"},
        {"Combo4", "0"},
        {"Label26", "速度:"},
        {"Text11", "10000"},
        {"Command85", "↓"},
        {"Command21", "运动"},
        {"Command41", ">"},
        {"Label37", "查找零点: 方向:"},
        {"Combo5", "0"},
        {"Command76", "归零1"},
        {"Command75", "归零3"},
        {"Command86", "↓"},
        {"Command7", "归零2"},
        {"Command42", ">"},
        {"Label27", "运动中改变速度:   新速度"},
        {"Text30", "10000"},
        {"Label28", "PLUS/S"},
        {"Command87", "↓"},
        {"Command65", "执行"},
        {"Command68", ">"},
        {"Command22", "减速停止"},
        {"Command44", ">"},
        {"Command89", "↓"},
        {"Command23", "立即停止"},
        {"Command45", ">"},
        {"Command90", "↓"},
        {"Label61", "IO控制:"},
        {"Label64", "IN序号  54321"},
        {"Combo8", "00001"},
        {"Label62", "＝命令"},
        {"Text31", ""},
        {"Command88", "?"},
        {"Command81", "下载"},
    };
    // The widget type decides which text is read: labels, buttons, edits, then combos.
    for (const auto& expected : kTexts) {
        QWidget* control = m_window->control<QWidget>(QLatin1String(expected.name));
        QVERIFY2(control != nullptr, expected.name);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            text = edit->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // Combos must accept typed text, since the data rows type values like "2.5" and
            // "10000" that are not items.
            QVERIFY2(combo->isEditable(), expected.name);
            text = combo->currentText();
        }
        QVERIFY2(text == QString::fromUtf8(expected.text), expected.name);
    }

    // The three direction combos offer exactly 0 and 1.
    for (const char* name : {"Combo3", "Combo4", "Combo5"}) {
        auto* combo = m_window->control<QComboBox>(QLatin1String(name));
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("0"));
        QCOMPARE(combo->itemText(1), QStringLiteral("1"));
    }
    auto* combo8 = m_window->control<QComboBox>("Combo8");
    // The 31 items run from 00001 to 11111 in binary order, so item i is i+1 in five digits: item
    // 21 is 22 = 10110.
    QCOMPARE(combo8->count(), 31);
    QCOMPARE(combo8->itemText(0), QStringLiteral("00001"));
    QCOMPARE(combo8->itemText(1), QStringLiteral("00010"));
    QCOMPARE(combo8->itemText(21), QStringLiteral("10110"));
    QCOMPARE(combo8->itemText(30), QStringLiteral("11111"));
}

void TestMotionPanels::panelsLookAsDocumented() {
    // Exact colours, compared by value: light green for query buttons and query-result boxes, red
    // for capture and IO buttons.
    const QColor green(192, 255, 192);
    const QColor red(255, 128, 128);
    for (const char* name :
         {"Command57", "Command58", "Command59", "Command60", "Command61", "Command62"}) {
        auto* button = m_window->control<QPushButton>(QLatin1String(name));
        QVERIFY2(button->palette().color(QPalette::Button) == green, name);
        QVERIFY2(button->toolTip() == QStringLiteral("查询设定值"), name);
    }
    for (const char* name : {"Text27", "Text26", "Text25", "Text24", "Text6", "Text28"}) {
        QVERIFY2(
            m_window->control<QLineEdit>(QLatin1String(name))->palette().color(QPalette::Base) ==
                green,
            name);
    }
    for (const char* name : {"Command66", "Command67"}) {
        QVERIFY2(m_window->control<QPushButton>(QLatin1String(name))->toolTip() ==
                     QStringLiteral("清零"),
                 name);
    }
    for (const char* name : {"Command82", "Command83", "Command84", "Command85", "Command86",
                             "Command87", "Command89", "Command90", "Command88", "Command81"}) {
        auto* button = m_window->control<QPushButton>(QLatin1String(name));
        QVERIFY2(button->palette().color(QPalette::Button) == red, name);
        // Only the ↓ buttons carry this tooltip; ? and 下载 share the colour but not the tooltip.
        if (button->text() == QStringLiteral("↓")) {
            QVERIFY2(button->toolTip() == QStringLiteral("添加IO取代命令"), name);
        }
    }
    // Checks every button and label inside the two group boxes, not only those named above.
    for (QString frame : {QStringLiteral("Frame2"), QStringLiteral("Frame3")}) {
        for (QAbstractButton* button :
             m_window->control<QGroupBox>(frame)->findChildren<QAbstractButton*>()) {
            const QByteArray name = button->objectName().toUtf8();
            if (button->text() == QStringLiteral(">")) {
                QVERIFY2(button->toolTip() == QStringLiteral("加入高级命令"), name.constData());
            }
            // Nothing clipped: every caption fits its button, every label its text.
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 6,
                     name.constData());
        }
        // Labels get no margin; their width must simply cover the text's advance.
        for (QLabel* label : m_window->control<QGroupBox>(frame)->findChildren<QLabel*>()) {
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     label->objectName().toUtf8().constData());
        }
    }

    // At start the moving lamp shows the window-text colour, the other three black.
    auto* shape1 = m_window->control<Lamp>("Shape1");
    // Shape1 starts in the palette's window-text colour rather than a fixed colour, so it follows
    // the current style.
    QCOMPARE(shape1->fillColor(), shape1->palette().color(QPalette::WindowText));
    for (const char* name : {"Shape2", "Shape3", "Shape4"}) {
        QVERIFY2(m_window->control<Lamp>(QLatin1String(name))->fillColor() == QColor(Qt::black),
                 name);
    }
}

void TestMotionPanels::lampsStandOverTheirLegend() {
    // Centres are mapped into window coordinates so widgets in different parents compare directly.
    auto centreX = [](QWidget* w) { return w->mapTo(w->window(), w->rect().center()).x(); };
    auto* legend = m_window->control<QLabel>("Label41");
    // Each legend word is two characters, so the width of 左限 is taken as one slot, with three
    // slots from the text's left edge.
    const int pair = legend->fontMetrics().horizontalAdvance(QStringLiteral("左限"));
    const int start = legend->mapTo(legend->window(), legend->contentsRect().topLeft()).x();
    // From left to right the lamps are Shape1, Shape2, Shape4, Shape3; the legend's pairs
    // 左限, 右限, 零点 stand under Shape2, Shape4, Shape3.
    const char* const kOrder[] = {"Shape2", "Shape4", "Shape3"};
    for (int i = 0; i < 3; ++i) {
        const int x = centreX(m_window->control<Lamp>(QLatin1String(kOrder[i])));
        // The lamp centre must lie strictly inside its slot: with start 100 and pair 24, Shape4
        // must fall between 124 and 148.
        QVERIFY2(x > start + i * pair && x < start + (i + 1) * pair, kOrder[i]);
    }
    auto* status = m_window->control<QLabel>("Label15");
    auto* shape1 = m_window->control<Lamp>("Shape1");
    // The status label is centred under Shape1 to within 2 pixels.
    QVERIFY(qAbs(centreX(status) - centreX(shape1)) <= 2);
    // Its top edge lies lower in the window than the lamp's top edge.
    QVERIFY(status->mapTo(m_window.get(), QPoint()).y() >
            shape1->mapTo(m_window.get(), QPoint()).y());
}

// QTEST_MAIN supplies main and the application object, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMotionPanels)
#include "tst_motionpanels.moc"
