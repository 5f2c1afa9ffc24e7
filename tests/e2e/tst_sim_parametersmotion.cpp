// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchWithSimulator.h"

#include "ui/widgets/Lamp.h"

#include <QLabel>

#include <cstdlib>
#include <functional>

using namespace torvane;

namespace {

// Status captions that the window shows in Label15 after a status query.
const QString kStopped = QStringLiteral("停止");
const QString kMoving = QStringLiteral("运动中");

// Short, quick moves: a 10000-pulse move takes about 0.7 s with this profile.
void setFastProfile(BenchWithSimulator& bench) {
    // Each row types a value into a box and clicks the button that sends it. Judging from
    // parameterSetThenQueried's data, these set start speed 1000, maximum speed 20000, end speed
    // 1000, acceleration and deceleration 100000, and homing speed 20000.
    const struct {
        const char* box;
        const char* value;
        const char* button;
    } rows[] = {{"Text12", "1000", "Command17"},   {"Text13", "20000", "Command24"},
                {"Text14", "1000", "Command25"},   {"Text15", "100000", "Command26"},
                {"Text16", "100000", "Command27"}, {"Text29", "20000", "Command64"}};
    for (const auto& row : rows) {
        bench.setText(row.box, QLatin1String(row.value));
        bench.click(row.button);
    }
}

// "name=value" entries typed into the window's boxes.
void type(BenchWithSimulator& bench, const QStringList& entries) {
    for (const QString& entry : entries) {
        // The name is everything before the first '='. For example, "Combo3=1" types "1" into
        // Combo3. With no '=', indexOf gives -1, and both left and mid then return the whole
        // entry.
        const qsizetype equals = entry.indexOf(u'=');
        bench.setText(entry.left(equals).toLatin1().constData(), entry.mid(equals + 1));
    }
}

QString statusText(BenchWithSimulator& bench) {
    return bench.window.control<QLabel>(QStringLiteral("Label15"))->text();
}

// Asks again at every poll of a QTRY_ macro; the condition sees the latest reply.
std::function<bool()> asking(BenchWithSimulator& bench, const char* button,
                             std::function<bool()> condition) {
    // The bench is captured by reference and the button as a raw pointer, so the returned function
    // must not outlive the bench. The caller passes string literals. Each poll sends a new query,
    // and the condition may see a reply to an earlier poll's query.
    return [&bench, button, condition] {
        bench.click(button);
        return condition();
    };
}

// Blanks Label15 first, so only a status reply that arrives from now on can satisfy it.
std::function<bool()> freshStatusIs(BenchWithSimulator& bench, const QString& caption) {
    // The label is cleared once, when the function is built, and not on each poll. Command29 is
    // the status query.
    bench.window.control<QLabel>(QStringLiteral("Label15"))->clear();
    return asking(bench, "Command29", [&bench, caption] { return statusText(bench) == caption; });
}

std::function<bool()> boxReads(BenchWithSimulator& bench, const char* button, const char* box,
                               const QString& value) {
    // Compares the box's text exactly, including the leading blank that valueText adds.
    return asking(bench, button, [&bench, box, value] { return bench.text(box) == value; });
}

qint64 number(BenchWithSimulator& bench, const char* box) {
    // trimmed drops the leading blank. Text that is not a number reads as 0.
    return bench.text(box).trimmed().toLongLong();
}

QColor lampColour(BenchWithSimulator& bench, const char* name) {
    return bench.window.control<Lamp>(QLatin1String(name))->fillColor();
}

QColor offColour(BenchWithSimulator& bench) {
    // An unlit lamp has the palette's WindowText colour. A lit one has Lamp::onColor().
    return bench.window.palette().color(QPalette::WindowText);
}

// The workbench's value text: a blank before a value of zero or more.
QString valueText(qint64 value) {
    // For example, 10000 becomes " 10000", 0 becomes " 0", and -8000 becomes "-8000".
    return value < 0 ? QString::number(value) : u' ' + QString::number(value);
}

} // namespace

class TestSimParametersMotion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parameterSetThenQueried_data();
    void parameterSetThenQueried();
    void refusedParameterShowsOnlyInTheDumps();
    void moveWatchedWhileRunningAndAfter_data();
    void moveWatchedWhileRunningAndAfter();
    void runChangedInSpeedAndStopped();
    void homingEndsOnTheZeroSwitch_data();
    void homingEndsOnTheZeroSwitch();
    void capturedMoveRunsWhenItsInputsAreSet_data();
    void capturedMoveRunsWhenItsInputsAreSet();
};

void TestSimParametersMotion::parameterSetThenQueried_data() {
    // Columns: the button that sends a value and the box it is typed in, the query button and the
    // box that shows its answer, the typed text, the shown answer, and a substring of the
    // simulator's state dump.
    QTest::addColumn<QByteArray>("setButton");
    QTest::addColumn<QByteArray>("valueBox");
    QTest::addColumn<QByteArray>("queryButton");
    QTest::addColumn<QByteArray>("resultBox");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("driverState");
    // Values differ from the driver's factory settings, so only a working write shows them.
    QTest::newRow("start speed") << QByteArray("Command17") << QByteArray("Text12")
                                 << QByteArray("Command57") << QByteArray("Text27") << "150"
                                 << " 150"
                                 << "start 150,";
    QTest::newRow("maximum speed") << QByteArray("Command24") << QByteArray("Text13")
                                   << QByteArray("Command58") << QByteArray("Text26") << "23456"
                                   << " 23456"
                                   << "max 23456,";
    QTest::newRow("end speed") << QByteArray("Command25") << QByteArray("Text14")
                               << QByteArray("Command59") << QByteArray("Text25") << "0"
                               << " 0"
                               << "end 0,";
    QTest::newRow("acceleration") << QByteArray("Command26") << QByteArray("Text15")
                                  << QByteArray("Command60") << QByteArray("Text24") << "100000000"
                                  << " 100000000"
                                  << "accel 100000000,";
    // "1e3" is accepted as exponent notation and is shown and stored as 1000.
    QTest::newRow("deceleration") << QByteArray("Command27") << QByteArray("Text16")
                                  << QByteArray("Command61") << QByteArray("Text6") << "1e3"
                                  << " 1000"
                                  << "decel 1000,";
    // The "&H" prefix is read as hexadecimal, so "&H10" gives 16. Homing is the last field of its
    // line in the dump, so it ends with a newline and not a comma.
    QTest::newRow("homing speed") << QByteArray("Command64") << QByteArray("Text29")
                                  << QByteArray("Command62") << QByteArray("Text28") << "&H10"
                                  << " 16"
                                  << "homing 16\n";
}

void TestSimParametersMotion::parameterSetThenQueried() {
    QFETCH(QByteArray, setButton);
    QFETCH(QByteArray, valueBox);
    QFETCH(QByteArray, queryButton);
    QFETCH(QByteArray, resultBox);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, driverState);
    BenchWithSimulator bench;
    QVERIFY(bench.start());
    bench.setText(valueBox.constData(), typed);
    bench.click(setButton.constData());
    bench.click(queryButton.constData());
    // Polls until the query's reply reaches the result box.
    QTRY_COMPARE(bench.text(resultBox.constData()), shown);
    const QString state = bench.state();
    QVERIFY2(state.contains(driverState), qPrintable(state));
}

void TestSimParametersMotion::refusedParameterShowsOnlyInTheDumps() {
    BenchWithSimulator bench;
    QVERIFY(bench.start());
    // A maximum speed of 0 is refused. The query still shows the drive's earlier 10000.
    bench.setText("Text13", QStringLiteral("0"));
    bench.click("Command24");
    bench.click("Command58");
    QTRY_COMPARE(bench.text("Text26"), QStringLiteral(" 10000"));
    const QString log = bench.window.receiveLog().text();
    // The refusal shows only as raw hex in the receive log. No decoded line with the maximum speed
    // caption appears.
    QVERIFY2(log.contains(QStringLiteral("RecHex:01 A7 01 04 ")), qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("设置运动最大速度:")));
}

void TestSimParametersMotion::moveWatchedWhileRunningAndAfter_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<qint64>("end");
    // end is the expected final position. In the second row, Combo3 set to 1 turns the count of
    // 10000 into a move to -10000.
    QTest::newRow("signed count") << QByteArray("Command18") << QStringList{"Text8=10000"}
                                  << qint64(10000);
    QTest::newRow("direction and count")
        << QByteArray("Command19") << QStringList{"Combo3=1", "Text9=10000"} << qint64(-10000);
    QTest::newRow("absolute position")
        << QByteArray("Command74") << QStringList{"Text8=-8000"} << qint64(-8000);
}

void TestSimParametersMotion::moveWatchedWhileRunningAndAfter() {
    QFETCH(QByteArray, button);
    QFETCH(QStringList, entries);
    QFETCH(qint64, end);
    BenchWithSimulator bench;
    QVERIFY(bench.start());
    setFastProfile(bench);
    const QColor off = offColour(bench);
    const QColor red = Lamp::onColor();

    // Standing on the zero switch: only the zero-point lamp is lit.
    bench.click("Command29");
    QTRY_COMPARE(lampColour(bench, "Shape3"), red);
    QCOMPARE(statusText(bench), kStopped);
    QCOMPARE(lampColour(bench, "Shape1"), off);

    type(bench, entries);
    // Status (Command29) and speed (Command28) are queried right after the move starts, so the
    // replies show it running.
    bench.click(button.constData());
    bench.click("Command29");
    bench.click("Command28");
    QTRY_COMPARE(statusText(bench), kMoving);
    QCOMPARE(lampColour(bench, "Shape1"), red);
    // Text17 shows the speed. It must be above zero and no more than the fast profile's maximum of
    // 20000.
    QTRY_VERIFY(number(bench, "Text17") > 0);
    QVERIFY(number(bench, "Text17") <= 20000);
    // Somewhere on the way, short of the end.
    const auto onTheWay = asking(bench, "Command30", [&] {
        const qint64 at = number(bench, "Text18");
        return at != 0 && std::abs(at) < std::abs(end);
    });
    QTRY_VERIFY_WITH_TIMEOUT(onTheWay(), 5000);

    const auto stopped = freshStatusIs(bench, kStopped);
    QTRY_VERIFY_WITH_TIMEOUT(stopped(), 5000);
    QCOMPARE(lampColour(bench, "Shape1"), off);
    // Once the move has stopped, all four lamps are dark, including Shape3, since the drive has
    // left the zero switch.
    for (const char* lamp : {"Shape2", "Shape3", "Shape4"}) {
        QCOMPARE(lampColour(bench, lamp), off);
    }
    // Both counters, Text18 from Command30 and Text19 from Command31, end at the move's end, and
    // the speed falls back to 0.
    bench.click("Command30");
    bench.click("Command31");
    bench.click("Command28");
    QTRY_COMPARE(bench.text("Text18"), valueText(end));
    QTRY_COMPARE(bench.text("Text19"), valueText(end));
    QTRY_COMPARE(bench.text("Text17"), QStringLiteral(" 0"));

    // Zeroing one counter leaves the other.
    bench.click("Command66");
    bench.click("Command30");
    bench.click("Command31");
    QTRY_COMPARE(bench.text("Text18"), QStringLiteral(" 0"));
    QCOMPARE(bench.text("Text19"), valueText(end));
    bench.click("Command67");
    bench.click("Command31");
    QTRY_COMPARE(bench.text("Text19"), QStringLiteral(" 0"));
}

void TestSimParametersMotion::runChangedInSpeedAndStopped() {
    BenchWithSimulator bench;
    QVERIFY(bench.start());
    setFastProfile(bench);

    // A run at 5000 (Command20) is changed to 8000 while moving (Text30 with Command65) and then
    // stopped with Command22. It must have moved forward.
    bench.setText("Text10", QStringLiteral("5000"));
    bench.click("Command20");
    QTRY_VERIFY_WITH_TIMEOUT(boxReads(bench, "Command28", "Text17", QStringLiteral(" 5000"))(),
                             5000);
    bench.setText("Text30", QStringLiteral("8000"));
    bench.click("Command65");
    QTRY_VERIFY_WITH_TIMEOUT(boxReads(bench, "Command28", "Text17", QStringLiteral(" 8000"))(),
                             5000);
    bench.click("Command22");
    const auto stopped = freshStatusIs(bench, kStopped);
    QTRY_VERIFY_WITH_TIMEOUT(stopped(), 5000);
    bench.click("Command30");
    QTRY_VERIFY(number(bench, "Text18") > 0);

    // The other way round, then stopped at once.
    bench.setText("Combo4", QStringLiteral("1"));
    bench.setText("Text11", QStringLiteral("3000"));
    bench.click("Command21");
    QTRY_VERIFY_WITH_TIMEOUT(boxReads(bench, "Command28", "Text17", QStringLiteral(" 3000"))(),
                             5000);
    bench.click("Command31");
    QTRY_VERIFY(number(bench, "Text19") < 0);
    bench.click("Command23");
    const auto stoppedAtOnce = freshStatusIs(bench, kStopped);
    QTRY_VERIFY(stoppedAtOnce());
    bench.click("Command28");
    QTRY_COMPARE(bench.text("Text17"), QStringLiteral(" 0"));
}

void TestSimParametersMotion::homingEndsOnTheZeroSwitch_data() {
    QTest::addColumn<QByteArray>("button");
    QTest::newRow("归零1") << QByteArray("Command76");
    QTest::newRow("归零2") << QByteArray("Command7");
    QTest::newRow("归零3") << QByteArray("Command75");
}

void TestSimParametersMotion::homingEndsOnTheZeroSwitch() {
    QFETCH(QByteArray, button);
    BenchWithSimulator bench;
    QVERIFY(bench.start());
    setFastProfile(bench);
    // First the drive moves to 3000, so homing has real distance to cover.
    bench.setText("Text8", QStringLiteral("3000"));
    bench.click("Command18");
    QTRY_VERIFY_WITH_TIMEOUT(boxReads(bench, "Command30", "Text18", QStringLiteral(" 3000"))(),
                             5000);
    // The zero switch lies behind: search towards negative positions.
    bench.setText("Combo5", QStringLiteral("1"));
    bench.click(button.constData());
    // Each homing button must end at position 0 with only the zero-point lamp lit.
    QTRY_VERIFY_WITH_TIMEOUT(boxReads(bench, "Command30", "Text18", QStringLiteral(" 0"))(), 5000);
    const auto stopped = freshStatusIs(bench, kStopped);
    QTRY_VERIFY_WITH_TIMEOUT(stopped(), 5000);
    QCOMPARE(lampColour(bench, "Shape3"), Lamp::onColor());
    QCOMPARE(lampColour(bench, "Shape2"), offColour(bench));
    QCOMPARE(lampColour(bench, "Shape4"), offColour(bench));
}

void TestSimParametersMotion::capturedMoveRunsWhenItsInputsAreSet_data() {
    QTest::addColumn<QByteArray>("captureButton");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("captured");
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("end");
    // Columns: the capture button, the values typed, the captured frame as Text31 shows it, the
    // input combination, the matching entry in the state dump, and the end position. The stored
    // entry's number is the input string read as binary: 00101 gives 5, and 11111 gives 31.
    QTest::newRow("signed count") << QByteArray("Command82") << QStringList{"Text8=2000"}
                                  << "31 04 00 00 07 D0 "
                                  << "00101"
                                  << "5=31 04 00 00 07 D0" << qint64(2000);
    QTest::newRow("direction and count")
        << QByteArray("Command83") << QStringList{"Combo3=1", "Text9=1500"} << "32 04 01 00 05 DC "
        << "11111"
        << "31=32 04 01 00 05 DC" << qint64(-1500);
}

void TestSimParametersMotion::capturedMoveRunsWhenItsInputsAreSet() {
    QFETCH(QByteArray, captureButton);
    QFETCH(QStringList, entries);
    QFETCH(QString, captured);
    QFETCH(QString, inputs);
    QFETCH(QString, stored);
    QFETCH(qint64, end);
    BenchWithSimulator bench;
    QVERIFY(bench.start());
    setFastProfile(bench);

    type(bench, entries);
    // Capturing only fills Text31. The unchanged send byte count shows nothing went down the line.
    const qint64 sentBefore = bench.window.sendLog().byteCount();
    bench.click(captureButton.constData());
    QCOMPARE(bench.text("Text31"), captured);
    QCOMPARE(bench.window.sendLog().byteCount(), sentBefore);

    // Command81 stores the captured move for the combination in Combo8. The decoded reply in the
    // receive log shows that the drive answered.
    bench.setText("Combo8", inputs);
    bench.click("Command81");
    QTRY_VERIFY(bench.window.receiveLog().text().contains(QStringLiteral("设置IO取代命令:")));
    const QString state = bench.state();
    QVERIFY2(state.contains(stored), qPrintable(state));

    // Read back over the line into an emptied box.
    bench.setText("Text31", QString());
    bench.click("Command88");
    QTRY_COMPARE(bench.text("Text31"), captured);

    // Another combination runs nothing; the stored one runs the move.
    bench.console("inputs 00001");
    QVERIFY(bench.state().contains(QStringLiteral("stopped, speed 0, absolute 0,")));
    // Setting the stored combination starts the move, which ends at end, e.g. " 2000" or "-1500".
    bench.console(QByteArray("inputs ") + inputs.toLatin1());
    QTRY_VERIFY_WITH_TIMEOUT(boxReads(bench, "Command30", "Text18", valueText(end))(), 5000);
    const auto stopped = freshStatusIs(bench, kStopped);
    QTRY_VERIFY_WITH_TIMEOUT(stopped(), 5000);
}

QTEST_MAIN(TestSimParametersMotion)
#include "tst_sim_parametersmotion.moc"
