// SPDX-License-Identifier: GPL-3.0-or-later
#include "DifferenceKeys.h"
#include "tools/AddressList.h"
#include "tools/ParameterSet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace torvane;

namespace {

// Address 3 and a fixed UTC read time, with plain numbers, a negative gear value, a null gap for
// end speed, a stored IO request, an empty IO entry and one write-only flag. Between them they
// cover each kind of value the file holds.
ParameterSet sampleSet() {
    ParameterSet set;
    set.address = 3;
    set.readAt = QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30), Qt::UTC);
    set.setValue(QStringLiteral("set_address"), 3);
    set.setValue(QStringLiteral("set_baud_rate"), 9600);
    set.setValue(QStringLiteral("set_start_speed"), 800);
    set.setValue(QStringLiteral("set_gear_numerator"), -5);
    set.setValue(QStringLiteral("set_end_speed"), QJsonValue(QJsonValue::Null));
    set.setValue(QStringLiteral("store_io_command.07"), QStringLiteral("25 04 00 00 03 E8"));
    set.setValue(QStringLiteral("store_io_command.08"), QString());
    set.setValue(QStringLiteral("encoder_direction"), 1);
    return set;
}

} // namespace

class TestParameterSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsComeFromTheTablePairs();
    void roundTripKeepsValuesGapsAndUnknownKeys();
    void fileIsLaidOutInTableOrder();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void writeRequestsUseTheTableEncoding_data();
    void writeRequestsUseTheTableEncoding();
    void repliesBecomeValues_data();
    void repliesBecomeValues();
    void compareFindsDifferences_data();
    void compareFindsDifferences();
    void addressLists_data();
    void addressLists();
};

// Checks the settings table: write and query codes for readable settings, write-only settings,
// keys that are no settings, and how query requests are built.
void TestParameterSet::settingsComeFromTheTablePairs() {
    // Each readable setting is asked by the query its writing command names.
    const QList<std::tuple<QString, quint8, quint8>> pairs{
        {QStringLiteral("set_address"), 0x22, 0x21},
        {QStringLiteral("set_baud_rate"), 0x24, 0x23},
        {QStringLiteral("set_start_speed"), 0x25, 0x26},
        {QStringLiteral("set_homing_speed"), 0x2F, 0x30},
        {QStringLiteral("store_io_command.01"), 0x40, 0x41},
        {QStringLiteral("store_io_command.31"), 0x40, 0x41},
        {QStringLiteral("set_gear_denominator"), 0x61, 0x62},
    };
    // Each key must resolve to a setting whose write and query codes match the pair. IO entries 01
    // and 31 share 0x40 and 0x41, because the input number tells them apart.
    for (const auto& [key, write, query] : pairs) {
        const ParameterSetting* setting = findParameterSetting(key);
        QVERIFY2(setting != nullptr, qPrintable(key));
        QCOMPARE(setting->write->code, write);
        QVERIFY(setting->query != nullptr);
        QCOMPARE(setting->query->code, query);
    }
    // These settings have a write command but no query, so a read cannot fill them. writeOnly()
    // must report that.
    for (const char* key : {"encoder_direction", "control_direction", "set_speed_factor",
                            "keep_accumulated_error", "ignore_checksum"}) {
        const ParameterSetting* setting = findParameterSetting(QString::fromLatin1(key));
        QVERIFY2(setting != nullptr && setting->writeOnly(), key);
    }
    // Moves, queries of live state and the input number 0 are no settings.
    for (const char* key : {"move_relative", "query_speed", "set_register_base",
                            "store_io_command.00", "store_io_command.32", "query_start_speed"}) {
        // Input 00 and input 32 both lie outside the table. query_start_speed is the query itself,
        // not the setting it reads.
        QVERIFY2(findParameterSetting(QString::fromLatin1(key)) == nullptr, key);
    }
    // The IO query carries its input number.
    QCOMPARE(findParameterSetting(QStringLiteral("store_io_command.12"))->queryRequest(2),
             QByteArray::fromHex("0241010C"));
    // The request is address 02, code, length and data. For IO entry 12 the data is 0C, so the
    // key's suffix is decimal. A plain query carries length 00 and no data.
    QCOMPARE(findParameterSetting(QStringLiteral("set_max_speed"))->queryRequest(2),
             QByteArray::fromHex("022800"));
}

// Round trip through text, a file and back. Extra keys that the table does not know must survive
// it untouched.
void TestParameterSet::roundTripKeepsValuesGapsAndUnknownKeys() {
    QByteArray text = sampleSet().toJson();
    QJsonObject root = QJsonDocument::fromJson(text).object();
    QVERIFY(!root.isEmpty());
    // One foreign key at top level and one inside values. unknownKeys must list both, the second
    // with the "values." prefix.
    root.insert(QStringLiteral("machine"), QStringLiteral("press 4"));
    QJsonObject values = root.value(QStringLiteral("values")).toObject();
    values.insert(QStringLiteral("set_jerk"), 12);
    root.insert(QStringLiteral("values"), values);

    // The temporary directory is removed when it goes out of scope, so each run saves to a fresh
    // path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drive.json"));
    QString problem;
    auto set = ParameterSet::fromJson(QJsonDocument(root).toJson(), &problem);
    QVERIFY2(set.has_value(), qPrintable(problem));
    QVERIFY2(set->save(path, &problem), qPrintable(problem));
    const auto loaded = ParameterSet::load(path, &problem);
    QVERIFY2(loaded.has_value(), qPrintable(problem));

    QCOMPARE(loaded->unknownKeys(),
             (QStringList{QStringLiteral("machine"), QStringLiteral("values.set_jerk")}));
    QVERIFY(compareParameterSets(sampleSet(), *loaded).size() == 1); // the gap, on both sides
    // The null end speed is the only missing key, and it reads back as null rather than as zero.
    QCOMPARE(loaded->missing(), QStringList{QStringLiteral("set_end_speed")});
    QVERIFY(loaded->value(QStringLiteral("set_end_speed")).isNull());
    // A negative number, spaced hex text and an empty string each keep their exact form through
    // the file.
    QCOMPARE(loaded->value(QStringLiteral("set_gear_numerator")).toInteger(), -5);
    QCOMPARE(loaded->value(QStringLiteral("store_io_command.07")).toString(),
             QStringLiteral("25 04 00 00 03 E8"));
    QCOMPARE(loaded->value(QStringLiteral("store_io_command.08")).toString(), QString());
    QCOMPARE(loaded->value(QStringLiteral("encoder_direction")).toInteger(), 1);
    QCOMPARE(loaded->address, 3);
    QCOMPARE(loaded->readAt, sampleSet().readAt);
    // Writing the loaded set again must keep the foreign keys where they were and put write-only
    // flags under write_only. It must also add a unit per setting, such as pulses/s for the start
    // speed.
    const QJsonObject reread = QJsonDocument::fromJson(loaded->toJson()).object();
    QCOMPARE(reread.value(QStringLiteral("machine")).toString(), QStringLiteral("press 4"));
    QCOMPARE(reread.value(QStringLiteral("values")).toObject().value(QStringLiteral("set_jerk")),
             QJsonValue(12));
    QCOMPARE(reread.value(QStringLiteral("write_only"))
                 .toObject()
                 .value(QStringLiteral("encoder_direction")),
             QJsonValue(1));
    QCOMPARE(reread.value(QStringLiteral("units"))
                 .toObject()
                 .value(QStringLiteral("set_start_speed"))
                 .toString(),
             QStringLiteral("pulses/s"));
}

// Lines must come in table order, and output must be repeatable.
void TestParameterSet::fileIsLaidOutInTableOrder() {
    // One setting a line, in the table's order, so that two files diff line by line.
    const QByteArray text = sampleSet().toJson();
    // sampleSet sets set_gear_numerator before set_end_speed, yet here it comes after the IO
    // entries. So the order follows the table, not the order values were set.
    const QList<QByteArray> order{"\"schema\": 1",
                                  "\"address\": 3",
                                  "\"read_at\": \"2026-05-04T10:20:30Z\"",
                                  "\"set_address\": 3",
                                  "\"set_baud_rate\": 9600",
                                  "\"set_start_speed\": 800",
                                  "\"set_end_speed\": null",
                                  "\"store_io_command.07\": \"25 04 00 00 03 E8\"",
                                  "\"store_io_command.08\": \"\"",
                                  "\"set_gear_numerator\": -5",
                                  "\"encoder_direction\": 1"};
    // Each line must be found after the one before. Starting at 0 also requires the first line to
    // lie past the opening brace.
    qsizetype at = 0;
    for (const QByteArray& line : order) {
        const qsizetype found = text.indexOf(line);
        QVERIFY2(found > at, line.constData());
        at = found;
    }
    // Two calls must give identical bytes, so a saved file changes only when a value does.
    QCOMPARE(sampleSet().toJson(), text);
}

// Each bad text must be refused, with a problem text naming the key or value at fault.
void TestParameterSet::badFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("not json") << QByteArray("schema=1") << QStringLiteral("JSON");
    QTest::newRow("no schema") << QByteArray(R"({"values": {}})") << QStringLiteral("schema");
    // A schema newer than 1 is refused, and the message quotes the number found.
    QTest::newRow("newer schema") << QByteArray(R"({"schema": 2})") << QStringLiteral("2");
    QTest::newRow("speed as text")
        << QByteArray(R"({"schema": 1, "values": {"set_max_speed": "fast"}})")
        << QStringLiteral("set_max_speed");
    QTest::newRow("fraction") << QByteArray(R"({"schema": 1, "values": {"set_max_speed": 1.5}})")
                              << QStringLiteral("set_max_speed");
    // 4294967296 is 2^32, one past the largest unsigned 32-bit value.
    QTest::newRow("beyond 32 bits")
        << QByteArray(R"({"schema": 1, "values": {"set_acceleration": 4294967296}})")
        << QStringLiteral("set_acceleration");
    // 9601 is no known line speed, and the message mentions valid speeds such as 9600.
    QTest::newRow("unknown line speed")
        << QByteArray(R"({"schema": 1, "values": {"set_baud_rate": 9601}})")
        << QStringLiteral("9600");
    // Address 0 is refused as a value of set_address.
    QTest::newRow("broadcast address")
        << QByteArray(R"({"schema": 1, "values": {"set_address": 0}})")
        << QStringLiteral("set_address");
    QTest::newRow("io not hex")
        << QByteArray(R"({"schema": 1, "values": {"store_io_command.03": "25 0G"}})")
        << QStringLiteral("store_io_command.03");
    // The length byte 04 claims four data bytes, but only two follow.
    QTest::newRow("io length byte wrong")
        << QByteArray(R"({"schema": 1, "values": {"store_io_command.03": "25 04 00 00"}})")
        << QStringLiteral("store_io_command.03");
    // Unlike the values object, write_only entries may not be null.
    QTest::newRow("write-only gap")
        << QByteArray(R"({"schema": 1, "write_only": {"encoder_direction": null}})")
        << QStringLiteral("encoder_direction");
    // This flag takes only 0 or 1, so 2 is refused.
    QTest::newRow("flag out of range")
        << QByteArray(R"({"schema": 1, "write_only": {"keep_accumulated_error": 2}})")
        << QStringLiteral("keep_accumulated_error");
    QTest::newRow("values not an object")
        << QByteArray(R"({"schema": 1, "values": [1, 2]})") << QStringLiteral("values");
}

void TestParameterSet::badFilesAreRefused() {
    QFETCH(QByteArray, text);
    QFETCH(QString, mentioned);
    QString problem;
    QVERIFY(!ParameterSet::fromJson(text, &problem).has_value());
    QVERIFY2(problem.contains(mentioned), qPrintable(problem));
}

// Every request is built for address 5, as address, write code, length byte, then data.
void TestParameterSet::writeRequestsUseTheTableEncoding_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("request");
    // fromHex skips the blank, so 1000 is sent as 000003E8 after length 04.
    QTest::newRow("speed") << QStringLiteral("set_start_speed") << QJsonValue(1000)
                           << QByteArray::fromHex("0525040000 03E8");
    // -2 is sent as four two's-complement bytes, FFFFFFFE.
    QTest::newRow("negative gear") << QStringLiteral("set_gear_numerator") << QJsonValue(-2)
                                   << QByteArray::fromHex("055F04FFFFFFFE");
    // The line speed is sent as a one-byte code, 08 for 19200, not as the number itself.
    QTest::newRow("line speed as its code")
        << QStringLiteral("set_baud_rate") << QJsonValue(19200) << QByteArray::fromHex("05240108");
    // The data is input number 09 followed by the stored bytes 3C 00, so the length is 03.
    QTest::newRow("io entry") << QStringLiteral("store_io_command.09")
                              << QJsonValue(QStringLiteral("3C 00"))
                              << QByteArray::fromHex("054003093C00");
    // Clearing an entry sends the input number alone, with length 01.
    QTest::newRow("io entry cleared") << QStringLiteral("store_io_command.09")
                                      << QJsonValue(QString()) << QByteArray::fromHex("05400109");
    QTest::newRow("write-only flag") << QStringLiteral("keep_accumulated_error") << QJsonValue(1)
                                     << QByteArray::fromHex("055E0101");
}

void TestParameterSet::writeRequestsUseTheTableEncoding() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, request);
    // Comparing spaced hex shows which byte differs when a row fails.
    const auto built = findParameterSetting(key)->writeRequest(5, value);
    QVERIFY(built.has_value());
    QCOMPARE(built->toHex(' '), request.toHex(' '));
}

void TestParameterSet::repliesBecomeValues_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QJsonValue>("value"); // undefined: the reply does not fit
    // 80000000 read as unsigned is 2147483648, beyond int, so the expected value is a double.
    QTest::newRow("unsigned speed") << QStringLiteral("set_max_speed")
                                    << QByteArray::fromHex("80000000") << QJsonValue(2147483648.0);
    // The gear numerator is signed, so FFFFFFFF reads as -1.
    QTest::newRow("signed gear") << QStringLiteral("set_gear_numerator")
                                 << QByteArray::fromHex("FFFFFFFF") << QJsonValue(-1);
    QTest::newRow("short reply") << QStringLiteral("set_max_speed") << QByteArray::fromHex("0000")
                                 << QJsonValue(QJsonValue::Undefined);
    // Code 06 maps back to 9600, while 0F is no known code and gives no value.
    QTest::newRow("line speed code")
        << QStringLiteral("set_baud_rate") << QByteArray::fromHex("06") << QJsonValue(9600);
    QTest::newRow("unknown line speed code")
        << QStringLiteral("set_baud_rate") << QByteArray::fromHex("0F")
        << QJsonValue(QJsonValue::Undefined);
    // The address setting takes the replier's address, 7, and ignores the data, which is empty
    // here.
    QTest::newRow("address from the replier")
        << QStringLiteral("set_address") << QByteArray() << QJsonValue(7);
    // The first byte, 04, must match the key's input number, and the rest is shown as spaced
    // upper-case hex. A lone 04 means nothing is stored, and a first byte of 05 for entry 04 gives
    // no value.
    QTest::newRow("stored request")
        << QStringLiteral("store_io_command.04") << QByteArray::fromHex("042504000003E8")
        << QJsonValue(QStringLiteral("25 04 00 00 03 E8"));
    QTest::newRow("nothing stored") << QStringLiteral("store_io_command.04")
                                    << QByteArray::fromHex("04") << QJsonValue(QString());
    QTest::newRow("another input's entry")
        << QStringLiteral("store_io_command.04") << QByteArray::fromHex("053C00")
        << QJsonValue(QJsonValue::Undefined);
}

void TestParameterSet::repliesBecomeValues() {
    QFETCH(QString, key);
    QFETCH(QByteArray, data);
    QFETCH(QJsonValue, value);
    // No value maps to undefined, so one column covers both kinds of outcome.
    const auto read = findParameterSetting(key)->valueFromReply(7, data);
    QCOMPARE(read.value_or(QJsonValue(QJsonValue::Undefined)), value);
}

void TestParameterSet::compareFindsDifferences_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("second"); // undefined: taken out of the second set
    QTest::addColumn<QStringList>("differences");
    QTest::newRow("same") << QStringLiteral("set_start_speed") << QJsonValue(800) << QStringList{};
    // set_address is left out of the comparison, so address 3 against 9 reports nothing.
    QTest::newRow("other address is no difference")
        << QStringLiteral("set_address") << QJsonValue(9) << QStringList{};
    QTest::newRow("one value") << QStringLiteral("set_start_speed") << QJsonValue(801)
                               << QStringList{QStringLiteral("set_start_speed")};
    QTest::newRow("stored request")
        << QStringLiteral("store_io_command.08") << QJsonValue(QStringLiteral("3C 00"))
        << QStringList{QStringLiteral("store_io_command.08")};
    // A gap never equals a number, so null against -5 is a difference.
    QTest::newRow("gap is no zero")
        << QStringLiteral("set_gear_numerator") << QJsonValue(QJsonValue::Null)
        << QStringList{QStringLiteral("set_gear_numerator")};
    // A key missing from one set counts for read values, but not for write-only flags. A
    // write-only flag whose values differ still counts.
    QTest::newRow("held by one only")
        << QStringLiteral("set_baud_rate") << QJsonValue(QJsonValue::Undefined)
        << QStringList{QStringLiteral("set_baud_rate")};
    QTest::newRow("write-only held by one only")
        << QStringLiteral("encoder_direction") << QJsonValue(QJsonValue::Undefined)
        << QStringList{};
    QTest::newRow("write-only differs") << QStringLiteral("encoder_direction") << QJsonValue(0)
                                        << QStringList{QStringLiteral("encoder_direction")};
}

void TestParameterSet::compareFindsDifferences() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, second);
    QFETCH(QStringList, differences);
    ParameterSet first = sampleSet();
    first.setValue(QStringLiteral("set_end_speed"), 500); // no gap unless a row makes one
    // The copy starts equal to first, so each row changes a single key.
    ParameterSet other = first;
    if (second.isUndefined()) {
        other.remove(key);
    } else {
        other.setValue(key, second);
    }
    // Comparison runs both ways and must name the same keys, so the result does not depend on
    // which set comes first.
    QCOMPARE(keysOf(compareParameterSets(first, other)), differences);
    QCOMPARE(keysOf(compareParameterSets(other, first)), differences);
}

void TestParameterSet::addressLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<quint8>>("addresses"); // empty: refused
    // Numbers are read as hex, so 12 is 0x12 and 100 is 0x100, which does not fit a byte.
    QTest::newRow("range and one")
        << QStringLiteral("1-8,12") << QList<quint8>{1, 2, 3, 4, 5, 6, 7, 8, 0x12};
    QTest::newRow("hex with blanks")
        << QStringLiteral(" a , FE-ff ") << QList<quint8>{0x0A, 0xFE, 0xFF};
    QTest::newRow("one") << QStringLiteral("7") << QList<quint8>{7};
    // Refused: ranges that include 0, reversed ranges, overlapping entries, empty items, empty
    // text and open ranges.
    QTest::newRow("broadcast") << QStringLiteral("0-3") << QList<quint8>{};
    QTest::newRow("beyond a byte") << QStringLiteral("100") << QList<quint8>{};
    QTest::newRow("reversed") << QStringLiteral("8-1") << QList<quint8>{};
    QTest::newRow("twice") << QStringLiteral("1-4,3") << QList<quint8>{};
    QTest::newRow("empty item") << QStringLiteral("1,,2") << QList<quint8>{};
    QTest::newRow("empty") << QStringLiteral("") << QList<quint8>{};
    QTest::newRow("open range") << QStringLiteral("3-") << QList<quint8>{};
}

void TestParameterSet::addressLists() {
    QFETCH(QString, text);
    QFETCH(QList<quint8>, addresses);
    QString problem;
    const auto parsed = parseAddressList(text, &problem);
    // An empty expected list marks a row that must be refused, and every refusal must set a
    // problem text.
    if (addresses.isEmpty()) {
        QVERIFY(!parsed.has_value());
        QVERIFY(!problem.isEmpty());
    } else {
        QVERIFY2(parsed.has_value(), qPrintable(problem));
        QCOMPARE(*parsed, addresses);
    }
}

QTEST_GUILESS_MAIN(TestParameterSet)
#include "tst_parameterset.moc"
