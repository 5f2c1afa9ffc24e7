// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceChecksums.h"
#include "link/FrameCodec.h"
#include "protocol/DriverCommands.h"
#include "ui/panels/Catalogue.h"

#include <QHash>
#include <QTest>

using namespace torvane;

namespace {

using Texts = QHash<QString, QString>;

// Controls as the window starts, so each row only names what it changes.
Texts startTexts() {
    // Combo7 "Modbus RTU" makes RTU the default framing, and Text23 "1" is read as hex address 01,
    // which is why most expected requests below begin with byte 01.
    return {{"Text23", "1"},
            {"Combo7", "Modbus RTU"},
            {"Text7", ""},
            {"Combo6", "9600"},
            {"Text12", "100"},
            {"Text13", "10000"},
            {"Text14", "1000"},
            {"Text15", "10000"},
            {"Text16", "10000"},
            {"Text29", "10000"},
            {"Text8", "10000"},
            {"Combo3", "0"},
            {"Text9", "1000"},
            {"Text10", "10000"},
            {"Combo4", "0"},
            {"Text11", "10000"},
            {"Combo5", "0"},
            {"Text30", "10000"},
            {"Combo8", "00001"},
            {"Text31", ""},
            {"Text35", "4096"},
            {"Text36", "2048"},
            {"Text21", "1000"},
            {"Text4", "1"},
            {"Text39", "1"},
            {"Combo11", "0"},
            {"Combo12", "0"},
            {"Text32", "500"},
            {"Text40", "128"},
            {"Combo9", "100K"},
            {"Text33", "01 02 03 04 05"},
            {"Text34", "0"}};
}

// Splits "Name=value;Name=value" on ';', dropping empty parts, and cuts each pair at its first
// '='. The value may be empty ("Text12=" sets an empty box) and keeps any blanks. Example:
// "Combo3=1;Text9=1000" overrides those two keys and keeps every other start text.
Texts parseChanges(const QString& changes) {
    Texts texts = startTexts();
    for (const QString& pair : changes.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        texts[pair.left(eq)] = pair.mid(eq + 1);
    }
    return texts;
}

// Looks up the catalogue row for the button and gives buildCommand a reader that returns each
// control's text by name; a name missing from the hash reads as an empty QString. The state is
// passed by reference, so toggle buttons change the caller's FormState.
BuildResult build(const QString& button, const Texts& texts, FormState& state) {
    const CommandRow* row = findButton(button);
    if (row == nullptr) {
        // An unknown button yields a default-constructed result, which clickFrame turns into an
        // empty frame.
        return {};
    }
    return buildCommand(
        *row, [&texts](const char* name) { return texts.value(QLatin1String(name)); }, state);
}

// The frame a click sends, in the framing Combo7 chooses.
QByteArray clickFrame(const QString& button, const Texts& texts, FormState& state) {
    const BuildResult built = build(button, texts, state);
    // Refused, OutOfRange and Stopped results give an empty array, which never equals an expected
    // frame.
    if (built.kind != BuildResult::Built) {
        return {};
    }
    // The mode comes from the Combo7 text as typed. requestBytes expects commands flagged
    // rtuAlways to still come out CRC-framed when it says ASC.
    return frameRequest(built.request, modeFromText(texts.value("Combo7"))).bytes;
}

} // namespace

// Runs without a QApplication (QTEST_APPLESS_MAIN), so every check here works on the catalogue,
// the builder and the framer alone, never on widgets.
class TestCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestBytes_data();
    void requestBytes();
    void refusedValues_data();
    void refusedValues();
    void refusalNamesFieldAndPair_data();
    void refusalNamesFieldAndPair();
    void outputsAndLastChrToggle();
    void everyButtonIsUniqueAndCompanionsPointAtActions();
};

// In every row the request is address, command code, a count byte, then that many data bytes.
// Example: "change address 1F" is 01, 22, count 01, data 1F.
void TestCatalogue::requestBytes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QByteArray>("request"); // request bytes before framing

    auto row = [](const char* name, const char* button, const char* changes, const char* hex) {
        QTest::newRow(name) << QString::fromLatin1(button) << QString::fromUtf8(changes)
                            << QByteArray::fromHex(hex);
    };
    // Bus setup
    row("handshake", "Command12", "", "012000");
    // Command13 goes to 00 even with Text23 set to 5.
    row("address query ignores Text23", "Command13", "Text23=5", "002100");
    row("baud query", "Command15", "", "012300");
    row("change address 1F", "Command14", "Text7=1F", "0122011F");
    row("change address empty is 0", "Command14", "", "01220100");
    row("baud change 9600", "Command16", "Combo6=9600", "01240106");
    row("baud change 57600", "Command16", "Combo6=57600", "0124010B");
    // The baud combo maps 9600 to 06 and 57600 to 0B; a typed rate it does not list gives data
    // byte 00.
    row("baud change typed 115200", "Command16", "Combo6=115200", "01240100");
    // Text23 is read as hex, so "10" is address 0x10, that is 16.
    row("hex address 10 is 16", "Command12", "Text23=10", "102000");
    row("hex address 1A", "Command28", "Text23=1A", "1A3600");
    // Parameters
    row("start speed 100", "Command17", "", "01250400000064");
    row("max speed 10000", "Command24", "", "01270400002710");
    row("end speed 1000", "Command25", "", "012904000003E8");
    row("acceleration", "Command26", "", "012B0400002710");
    row("deceleration", "Command27", "", "012D0400002710");
    row("homing speed", "Command64", "", "012F0400002710");
    // Negative numbers go as two's complement: -1 is FFFFFFFF and -10000 is FFFFD8F0.
    row("minus one", "Command17", "Text12=-1", "012504FFFFFFFF");
    row("minus 10000", "Command17", "Text12=-10000", "012504FFFFD8F0");
    // Blanks inside the number are dropped ("1 000" is 1000, 000003E8), "1e3" is also 1000, and
    // "&H10" reads as hex 16.
    row("blank inside number", "Command17", "Text12=1 000", "012504000003E8");
    row("exponent", "Command17", "Text12=1e3", "012504000003E8");
    row("hex prefix", "Command17", "Text12=&H10", "01250400000010");
    row("empty box sends 0", "Command17", "Text12=", "01250400000000");
    // Only the leading number counts: "12abc" sends 12, 0C.
    row("trailing text ignored", "Command17", "Text12=12abc", "0125040000000C");
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    row("2.5 rounds to 2", "Command17", "Text12=2.5", "01250400000002");
    row("3.5 rounds to 4", "Command17", "Text12=3.5", "01250400000004");
    // 2147483647 is the largest accepted; refusedValues checks that 2147483648 is refused.
    row("largest 32-bit", "Command17", "Text12=2147483647",
        "012504"
        "7FFFFFFF");
    // Every button without data sends its bare code to the address typed.
    for (const CommandRow& command : commandCatalogue()) {
        // Only rows with no data and a normal address qualify. Each expects 01 from the default
        // Text23, its code, and count 00.
        if (command.shape != DataShape::None || command.addressZero) {
            continue;
        }
        // The tag is built from the button name, and the last test proves button names unique, so
        // no two generated rows share a tag.
        QTest::newRow(qPrintable(QStringLiteral("no data %1").arg(QLatin1String(command.button))))
            << QString::fromLatin1(command.button) << QString()
            << QByteArray(1, '\x01') + char(command.code) + QByteArray(1, '\0');
    }
    // Motion
    row("move 10000", "Command18", "", "01310400002710");
    // Command18 sends the signed 32-bit Text8, so -10000 becomes FFFFD8F0.
    row("move -10000", "Command18", "Text8=-10000", "013104FFFFD8F0");
    row("absolute position same data", "Command74", "", "01500400002710");
    // The first data byte is the direction from Combo3, read as decimal. The next three are the
    // low 24 bits of Text9: 1000 gives 0003E8.
    row("direction move", "Command19", "Combo3=1;Text9=1000", "013204010003E8");
    // Only the low 24 bits survive: 16777217 (2^24+1) leaves 000001, and 20000000 (0x1312D00)
    // leaves 312D00.
    row("24-bit truncation 2^24+1", "Command19", "Text9=16777217", "01320400000001");
    row("24-bit truncation 20000000", "Command19", "Text9=20000000", "01320400312D00");
    // Combo3 is decimal, so "10" sends 0A; Combo5 on the homing rows is hex, so "10" sends 10.
    row("direction typed 10 is decimal", "Command19", "Combo3=10", "0132040A0003E8");
    // -1 is FFFFFFFF, whose low 24 bits are FFFFFF, with direction byte 00.
    row("negative magnitude low 24 bits", "Command19", "Text9=-1", "01320400FFFFFF");
    row("constant speed", "Command20", "", "01330400002710");
    row("constant speed direction", "Command21", "Combo4=1", "01340401002710");
    row("speed change", "Command65", "", "01350400002710");
    // Command76, Command7 and Command75 all send Combo5 as one byte, under codes 3E, 4E and 4F.
    row("homing 1", "Command76", "Combo5=1", "013E0101");
    row("homing 2", "Command7", "Combo5=1", "014E0101");
    row("homing 3 typed 10 is hex", "Command75", "Combo5=10", "014F0110");
    // Combo8 is read left to right as five bits with weights 10, 08, 04, 02, 01; any character
    // other than '1', or a missing one, counts as 0. Example: "1x1" gives 10+04 = 14, and "1"
    // alone gives 10.
    row("read IO command 00001", "Command88", "Combo8=00001", "01410101");
    row("input number 10000", "Command88", "Combo8=10000", "01410110");
    row("input number short 1", "Command88", "Combo8=1", "01410110");
    row("input number 11111", "Command88", "Combo8=11111", "0141011F");
    row("input number not 1 counts 0", "Command88", "Combo8=1x1", "01410114");
    // The download data is the Combo8 byte ("00101" = 04+01 = 05) followed by the hex pairs of
    // Text31, so 7 bytes and count 07.
    row("download captured move", "Command81", "Combo8=00101;Text31=31 04 00 00 27 10 ",
        "0140070531040000271"
        "0");
    // Blanks are dropped and digits paired from the left, the odd last digit standing alone: "1 2
    // 3" gives 12 03 after the Combo8 byte 01. Blanks only leave the Combo8 byte alone.
    row("download odd digits", "Command81", "Text31=1 2 3", "014003011203");
    row("download blanks only", "Command81", "Text31=   ", "01400101");
    // The request bytes ignore Combo7; only the framing in requestBytes depends on it.
    row("download ignores ASC mode", "Command81", "Combo7=Modbus ASC;Text31=3C 00", "014003013C00");
    // Closed loop
    row("quadruple move 4096", "Command4", "", "01550400001000");
    row("quadruple move -4096", "Command4", "Text35=-4096", "015504FFFFF000");
    row("gear ratio move", "Command107", "", "01560400000800");
    row("closed-loop position", "Command35", "", "015704000003E8");
    row("encoder direction 1", "Command50", "Combo12=1", "015C0101");
    row("encoder direction 10 hex", "Command50", "Combo12=10", "015C0110");
    // Combo11 and Combo12 are hex bytes: "A" sends 0A and "10" sends 10.
    row("control direction A", "Command73", "Combo11=A", "015D010A");
    row("with accumulated error", "Command56", "", "015E0101");
    row("without accumulated error", "Command108", "", "015E0100");
    row("gear numerator", "Command63", "", "015F0400000001");
    // A leading blank is ignored: " 5" sends 5.
    row("gear numerator queried text", "Command63", "Text4= 5", "015F0400000005");
    row("gear denominator", "Command71", "", "01610400000001");
    // IO, CAN and other
    row("speed factor 500", "Command91", "", "014404000001F4");
    row("no check", "Command102", "", "01480101");
    row("with check", "Command103", "", "01480100");
    row("8-byte replies", "Command104", "", "01490101");
    row("protocol-length replies", "Command105", "", "01490100");
    row("standard frame", "Command100", "", "014A0100");
    row("extended frame", "Command101", "", "014A0101");
    // The Combo9 text picks the byte: 100K gives 0C, 1M gives 01, 5K gives 12. The lower-case
    // "100k" matches none of these and sends 00.
    row("CAN rate 100K", "Command95", "", "014B010C");
    row("CAN rate 1M", "Command95", "Combo9=1M", "014B0101");
    row("CAN rate 5K", "Command95", "Combo9=5K", "014B0112");
    row("CAN rate lower case", "Command95", "Combo9=100k", "014B0100");
    // The default "01 02 03 04 05" sends five bytes, and eight pairs still send only the first
    // five with count 05.
    row("CAN send initial", "Command106", "", "014C050102030405");
    row("CAN send 1 2 3", "Command106", "Text33=1 2 3", "014C021203");
    row("CAN send eight pairs", "Command106", "Text33=01 02 03 04 05 06 07 08", "014C050102030405");
    row("CAN send blanks only", "Command106", "Text33=   ", "014C00");
    // The second data byte is Text40 when it fits a byte (the default 128 sends 80 in
    // outputsAndLastChrToggle); 300 sends 00. The first byte is the LastChr toggle.
    row("LastChr 300 sends 0", "Command78", "Text40=300", "0151020100");
    // "00" and " 0 " are accepted as address 00, unlike the empty and blank texts that
    // refusedValues expects refused.
    row("address 00 typed as such", "Command12", "Text23=00", "002000");
    row("address 0 with blanks", "Command12", "Text23= 0 ", "002000");
    // 65503 (FFDF) is the highest accepted value; 65504 gives OutOfRange.
    row("register base 65503", "Command3", "Text34=65503", "013F040000FFDF");
}

// Builds the expected frame from the reference helpers: the ASC text frame unless Combo7 says RTU
// or the command is rtuAlways, a CRC frame otherwise. The row is then repeated with ASC forced on.
void TestCatalogue::requestBytes() {
    QFETCH(QString, button);
    QFETCH(QString, changes);
    QFETCH(QByteArray, request);
    const Texts texts = parseChanges(changes);
    // A fresh FormState per frame means toggle buttons always start from off.
    FormState state;
    const bool rtuAlways = findDriverCommand(findButton(button)->code)->rtuAlways;
    const bool asc = texts.value("Combo7") != QLatin1String("Modbus RTU") && !rtuAlways;
    const QByteArray expected = asc ? asReferenceAsc(request) : withReferenceCrc(request);
    // Comparing hex with blanks makes a mismatch print as readable byte pairs.
    QCOMPARE(clickFrame(button, texts, state).toHex(' '), expected.toHex(' '));

    // The same row in ASC mode: text frame of the same request unless the row is RTU always.
    Texts ascTexts = texts;
    ascTexts["Combo7"] = QStringLiteral("Modbus ASC");
    // A separate state keeps the first click's toggles from changing the ASC request.
    FormState ascState;
    QCOMPARE(clickFrame(button, ascTexts, ascState),
             rtuAlways ? withReferenceCrc(request) : asReferenceAsc(request));
}

// The control column is what problem.control must name. It is empty for the OutOfRange and Stopped
// cases, where no field is named.
void TestCatalogue::refusedValues_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("kind");
    const int refused = BuildResult::Refused;
    QTest::newRow("address above FF") << "Command12"
                                      << "Text23=100"
                                      << "Text23" << refused;
    // Nothing readable would go to 00, which every drive on the bus obeys.
    for (const char* address : {"", "   ", "-0", "NaN", "0x10", "0Z"}) {
        // Each text is refused for Text23: empty, blanks, "-0", "NaN", "0x10" (the C prefix,
        // unlike "&H"), and "0Z".
        QTest::addRow("address \"%s\"", address)
            << "Command12" << QStringLiteral("Text23=") + QLatin1String(address) << "Text23"
            << refused;
    }
    // LastChr applies the same address checks as Command12.
    QTest::newRow("LastChr, empty address") << "Command78"
                                            << "Text23="
                                            << "Text23" << refused;
    QTest::newRow("LastChr, address above FF") << "Command78"
                                               << "Text23=1FF"
                                               << "Text23" << refused;
    // One pair that is not hex refuses the whole box, even though valid pairs come before it.
    QTest::newRow("CAN bytes with a pair not hex") << "Command106"
                                                   << "Text33=01 2G ZZ"
                                                   << "Text33" << refused;
    QTest::newRow("download with a pair not hex") << "Command81"
                                                  << "Text31=01 Z1"
                                                  << "Text31" << refused;
    QTest::newRow("32-bit too large") << "Command17"
                                      << "Text12=2147483648"
                                      << "Text12" << refused;
    QTest::newRow("32-bit too small") << "Command18"
                                      << "Text8=-2147483649"
                                      << "Text8" << refused;
    QTest::newRow("new address above FF") << "Command14"
                                          << "Text7=100"
                                          << "Text7" << refused;
    QTest::newRow("homing byte above FF") << "Command76"
                                          << "Combo5=1FF"
                                          << "Combo5" << refused;
    QTest::newRow("direction above 255") << "Command19"
                                         << "Combo3=256"
                                         << "Combo3" << refused;
    QTest::newRow("direction negative") << "Command21"
                                        << "Combo4=-1"
                                        << "Combo4" << refused;
    QTest::newRow("magnitude beyond 32-bit") << "Command19"
                                             << "Text9=1e10"
                                             << "Text9" << refused;
    QTest::newRow("encoder direction above FF") << "Command50"
                                                << "Combo12=100"
                                                << "Combo12" << refused;
    // 510 letters make 255 pairs. Together with the leading Combo8 byte that is 256 data bytes,
    // one more than the count byte can hold.
    QTest::newRow("download of 255 command bytes")
        << "Command81" << QStringLiteral("Text31=") + QString(510, u'A') << "Text31" << refused;
    // Values that parse but fall outside 0..65503 give OutOfRange with no control named. 1e12,
    // which does not fit 32 bits, is Refused naming Text34.
    QTest::newRow("register base 65504") << "Command3"
                                         << "Text34=65504"
                                         << "" << int(BuildResult::OutOfRange);
    QTest::newRow("register base -1") << "Command3"
                                      << "Text34=-1"
                                      << "" << int(BuildResult::OutOfRange);
    QTest::newRow("register base beyond 32-bit") << "Command3"
                                                 << "Text34=1e12"
                                                 << "Text34" << refused;
    // An empty CAN or download box gives Stopped, while blanks only are accepted (see
    // requestBytes).
    QTest::newRow("empty CAN box stops") << "Command106"
                                         << "Text33="
                                         << "" << int(BuildResult::Stopped);
    QTest::newRow("empty download box stops") << "Command81"
                                              << "Text31="
                                              << "" << int(BuildResult::Stopped);
}

// Every non-Built kind must carry no command and no data. A message is required only for Refused.
void TestCatalogue::refusedValues() {
    QFETCH(QString, button);
    QFETCH(QString, changes);
    QFETCH(QString, control);
    QFETCH(int, kind);
    FormState state;
    const BuildResult result = build(button, parseChanges(changes), state);
    QCOMPARE(int(result.kind), kind);
    QVERIFY(result.request.command == nullptr && result.request.data.isEmpty());
    QCOMPARE(result.problem.control, control);
    if (kind == BuildResult::Refused) {
        QVERIFY(!result.problem.message.isEmpty());
    }
    // A fresh state must stay all off, proving a failed build flips no toggle.
    QVERIFY(!state.LastChrState && !state.K1State && !state.K2State);
}

// The refusal names the field, and for typed hex the first pair that is not hex.
void TestCatalogue::refusalNamesFieldAndPair_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("empty address") << "Command12"
                                   << "Text23=" << QStringList{"设备操作地址(Hex)"};
    QTest::newRow("CAN bytes") << "Command106"
                               << "Text33=01 2G ZZ" << QStringList{"CAN发送数据(HEX)", "“2G”"};
    // Only "Z1" is expected in the message: the first pair that is not hex, although "G" follows.
    QTest::newRow("download") << "Command81"
                              << "Text31=01 Z1 G" << QStringList{"IO取代命令", "“Z1”"};
}

// Each listed substring must appear in the message; QVERIFY2 prints the message when one does not.
void TestCatalogue::refusalNamesFieldAndPair() {
    QFETCH(QString, button);
    QFETCH(QString, changes);
    QFETCH(QStringList, named);
    FormState state;
    const QString message = build(button, parseChanges(changes), state).problem.message;
    for (const QString& name : named) {
        QVERIFY2(message.contains(name), qPrintable(message));
    }
}

// One state runs through all clicks. The two data bytes are K1 then K2 after the click, so K1 from
// off sends 01 00.
void TestCatalogue::outputsAndLastChrToggle() {
    FormState state;
    const Texts texts = startTexts();
    // QByteArray::fromHex skips the blank, which only separates the request from its CRC.
    QCOMPARE(clickFrame("Command109", texts, state), QByteArray::fromHex("01520201 00A928"));
    QVERIFY(state.K1State && !state.K2State);
    // With K1 already on, K2 sends 01 01.
    QCOMPARE(clickFrame("Command110", texts, state), QByteArray::fromHex("0152020101 68E8"));
    // The tab double-click clears both; the next K2 click sends K1 off, K2 on.
    state.K1State = false;
    state.K2State = false;
    QCOMPARE(clickFrame("Command110", texts, state), QByteArray::fromHex("015202000169 78"));

    // LastChr toggles its first data byte (01 then 00) and sends Text40, 128 = 80, as the second.
    QCOMPARE(clickFrame("Command78", texts, state), QByteArray::fromHex("0151020180A8CC"));
    QVERIFY(state.LastChrState);
    QCOMPARE(clickFrame("Command78", texts, state), QByteArray::fromHex("0151020080A95C"));
    QVERIFY(!state.LastChrState);

    // A refused address flips no output.
    Texts bad = texts;
    // "1FF" does not fit a byte, so the build is refused and K1, off since the clear, stays off.
    bad["Text23"] = QStringLiteral("1FF");
    QCOMPARE(int(build("Command109", bad, state).kind), int(BuildResult::Refused));
    QVERIFY(!state.K1State);
}

// Each button name appears once in the catalogue. Each companion's action must be a catalogue
// button or one of three raw tools. A catalogue action must honour Record or Capture, matching the
// companion's flag.
void TestCatalogue::everyButtonIsUniqueAndCompanionsPointAtActions() {
    QSet<QString> buttons;
    for (const CommandRow& row : commandCatalogue()) {
        QVERIFY2(!buttons.contains(QLatin1String(row.button)), row.button);
        buttons.insert(QLatin1String(row.button));
    }
    // These three are not catalogue rows; when findButton does not resolve a name, the honours
    // check is skipped.
    const QSet<QString> rawTools{"Command1", "Command10", "Command11"};
    for (const CompanionRow& companion : companionButtons()) {
        const QString action = QLatin1String(companion.action);
        QVERIFY2(buttons.contains(action) || rawTools.contains(action), companion.companion);
        if (const CommandRow* row = findButton(action)) {
            const unsigned needed =
                companion.flag == CompanionFlag::Record ? HonoursRecord : HonoursCapture;
            QVERIFY2(row->honours & needed, companion.companion);
        }
    }
}

QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
