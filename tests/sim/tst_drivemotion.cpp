// SPDX-License-Identifier: GPL-3.0-or-later
#include "DriveBus.h"
#include "MotionAxis.h"
#include "SimulatedDriver.h"
#include "WireFrames.h"

#include <QTest>

using namespace torvane;

// The motion model with time driven by the test. Expected positions are worked out by hand
// from the trapezoid: distance = (v² - v0²) / 2a on the ramps, v·t at cruise.
namespace {

using Times = QList<qint64>;
using Positions = QList<qint64>;

// Signed values are sent as their two's-complement bits, most significant byte first; for example
// -5000 becomes ff ff ec 78.
QByteArray be32(qint32 value) {
    const auto bits = quint32(value);
    const char bytes[] = {char(bits >> 24), char(bits >> 16), char(bits >> 8), char(bits)};
    return QByteArray(bytes, 4);
}

// Passing the time with every call lets the driver bring its motion up to that moment before it
// runs the command.
SimulatedDriver::Outcome command(SimulatedDriver& driver, quint8 code, const QByteArray& data,
                                 qint64 nowMs) {
    return driver.execute(code, data, nowMs);
}

// Reads the first four bytes of a reply as a big-endian signed number, so it needs replies
// carrying at least four bytes, as the queries used here do.
qint32 valueOf(const SimulatedDriver::Outcome& outcome) {
    const auto b = [&](int i) { return quint32(quint8(outcome.data[i])); };
    return qint32(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
}

// A driver whose ramps are easy to reckon with: start and end speed 0, 1000 pulses/s,
// 1000 pulses/s².
SimulatedDriver roundNumberDriver(SwitchLayout switches = {}) {
    // Every setting below is applied at time 0, before any move, so the ramps in each test start
    // from these values.
    SimulatedDriver driver(1, switches, 6);
    command(driver, Cmd::SetStartSpeed, be32(0), 0);
    command(driver, Cmd::SetEndSpeed, be32(0), 0);
    command(driver, Cmd::SetMaxSpeed, be32(1000), 0);
    command(driver, Cmd::SetAcceleration, be32(1000), 0);
    command(driver, Cmd::SetDeceleration, be32(1000), 0);
    command(driver, Cmd::SetHomingSpeed, be32(1000), 0);
    return driver;
}

} // namespace

// Time never runs by itself in these tests; each slot moves the clock through advanceTo or the
// time passed with each command, so every position has an exact expected value.
class TestDriveMotion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pulseMoves_data();
    void pulseMoves();
    void limitSwitchesStopMoves_data();
    void limitSwitchesStopMoves();
    void homing_data();
    void homing();
    void constantSpeedAndStops();
    void queriesFollowTheClock();
    void closedLoop();
    void encoderTrailsWhileMoving();
    void ioSubstitutionRunsOnInputChange();
};

void TestDriveMotion::pulseMoves_data() {
    QTest::addColumn<qint32>("pulses");
    QTest::addColumn<MotionProfile>("profile");
    QTest::addColumn<Times>("times");
    QTest::addColumn<Positions>("positions");
    QTest::addColumn<qint64>("endMs");
    // The profile fields are start speed, maximum speed, end speed, acceleration and deceleration,
    // as the rows below with unequal ramps show.
    const MotionProfile unit{0, 1000, 0, 1000, 1000};
    // Ramp up covers 500 pulses in 1 s (125 after 0.5 s), cruise adds 1000 by 2000 ms, and 0.5 s
    // into the ramp down adds 375 more, giving 1875.
    QTest::newRow("trapezoid: 1 s up, 1 s cruise, 1 s down")
        << 2000 << unit << Times{500, 1000, 2000, 2500} << Positions{125, 500, 1500, 1875}
        << qint64(3000);
    // A negative pulse count mirrors the trapezoid, so positions are the forward values negated
    // and the end time is the same.
    QTest::newRow("backwards") << -2000 << unit << Times{1000, 2000} << Positions{-500, -1500}
                               << qint64(3000);
    // Peak speed √(1000·500) ≈ 707 at 0.707 s, after 250 pulses.
    QTest::newRow("triangle: too short to reach the maximum speed")
        << 500 << unit << Times{707} << Positions{250} << qint64(1415);
    // Ramps from 100 to 1000 at 900/s²: 1 s and 550 pulses each.
    QTest::newRow("start and end speed above 0")
        << 2100 << MotionProfile{100, 1000, 100, 900, 900} << Times{1000, 2000}
        << Positions{550, 1550} << qint64(3000);
    // The 2000/s² ramp down from 1000 takes 0.5 s and 250 pulses, so cruise covers 1500 pulses in
    // 1.5 s and reaches 2000 at 2500 ms.
    QTest::newRow("steeper deceleration: 1 s up, 1.5 s cruise, 0.5 s down")
        << 2250 << MotionProfile{0, 1000, 0, 1000, 2000} << Times{1000, 2500}
        << Positions{500, 2000} << qint64(3000);
    // The ramp down from 1000 to 0 would need 500 pulses, more than the 10 asked, so the move runs
    // at 1000 pulses/s for 10 ms and is at 5 after 5 ms.
    QTest::newRow("shorter than any ramp: one pass at the start speed")
        << 10 << MotionProfile{1000, 1000, 0, 1000, 1000} << Times{5} << Positions{5} << qint64(10);
}

void TestDriveMotion::pulseMoves() {
    QFETCH(qint32, pulses);
    QFETCH(MotionProfile, profile);
    QFETCH(Times, times);
    QFETCH(Positions, positions);
    QFETCH(qint64, endMs);
    MotionAxis axis;
    axis.moveBy(pulses, profile, 0);
    // Positions may be off by one pulse from the hand-worked values, allowing for rounding partway
    // through a ramp.
    for (qsizetype i = 0; i < times.size(); ++i) {
        axis.advanceTo(times[i]);
        QVERIFY(axis.isMoving());
        QVERIFY2(std::abs(axis.position() - positions[i]) <= 1,
                 qPrintable(QStringLiteral("at %1 ms: %2").arg(times[i]).arg(axis.position())));
    }
    // Checking 2 ms before and 1 ms after the expected end pins the stop to within a few
    // milliseconds.
    axis.advanceTo(endMs - 2);
    QVERIFY(axis.isMoving());
    axis.advanceTo(endMs + 1);
    QVERIFY(!axis.isMoving());
    // At rest the position must land exactly on the requested count and the velocity at zero, with
    // no rounding left over.
    QCOMPARE(axis.position(), qint64(pulses));
    QCOMPARE(axis.velocity(), 0.0);
}

void TestDriveMotion::limitSwitchesStopMoves_data() {
    QTest::addColumn<quint8>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("stopsAt");
    QTest::addColumn<QByteArray>("status");
    // The switch layout puts the left limit at -1200 and the right one at 1500, and each row
    // expects the move to end on the limit it drives into.
    QTest::newRow("move right into the right limit")
        << Cmd::MoveBy << be32(5000) << qint64(1500) << hex("00010100");
    QTest::newRow("move left into the left limit")
        << Cmd::MoveBy << be32(-5000) << qint64(-1200) << hex("00000101");
    // The first data byte 01 picks the reverse direction and the next three bytes, 0x001388, are
    // the 5000 pulses.
    QTest::newRow("24-bit move in reverse into the left limit")
        << Cmd::MoveByDirection << hex("01001388") << qint64(-1200) << hex("00000101");
    QTest::newRow("absolute target beyond the right limit")
        << Cmd::MoveToAbsolute << be32(99999) << qint64(1500) << hex("00010100");
    QTest::newRow("constant speed into the right limit")
        << Cmd::Run << be32(800) << qint64(1500) << hex("00010100");
    // Here 01 again picks reverse, followed by a 24-bit speed of 0x000320, which is 800.
    QTest::newRow("constant speed into the left limit")
        << Cmd::RunDirection << hex("01000320") << qint64(-1200) << hex("00000101");
}

void TestDriveMotion::limitSwitchesStopMoves() {
    QFETCH(quint8, code);
    QFETCH(QByteArray, data);
    QFETCH(qint64, stopsAt);
    QFETCH(QByteArray, status);
    SimulatedDriver driver = roundNumberDriver({-1200, 0, 1500});
    QCOMPARE(command(driver, code, data, 0).error, DriveError::None);
    // 60 s is far longer than any of these moves needs at 1000 pulses/s, so the axis is checked
    // only after it has settled on the switch.
    driver.advanceTo(60000);
    QVERIFY(!driver.axis().isMoving());
    QCOMPARE(driver.absolutePosition(), stopsAt);
    QCOMPARE(command(driver, Cmd::QueryStatus, {}, 60000).data, status);
    // Further into the active switch nothing moves; away from it is free.
    const qint32 further = stopsAt > 0 ? 100 : -100;
    // A 100-pulse move further into the active switch must leave the position unchanged, while the
    // same move the other way runs its full length.
    command(driver, Cmd::MoveBy, be32(further), 60000);
    driver.advanceTo(70000);
    QCOMPARE(driver.absolutePosition(), stopsAt);
    command(driver, Cmd::MoveBy, be32(-further), 70000);
    driver.advanceTo(80000);
    QCOMPARE(driver.absolutePosition(), stopsAt - further);
}

void TestDriveMotion::homing_data() {
    QTest::addColumn<quint8>("code");
    QTest::addColumn<qint32>("startAt");
    QTest::addColumn<quint8>("direction");
    QTest::newRow("homing 1 towards the zero switch") << Cmd::Home1 << 3000 << quint8(1);
    QTest::newRow("homing 2 from the left") << Cmd::Home2 << -3000 << quint8(0);
    QTest::newRow("homing 3 away from it: reverses at the limit")
        << Cmd::Home3 << 3000 << quint8(0);
    QTest::newRow("homing from the left limit itself") << Cmd::Home1 << -5000 << quint8(1);
}

void TestDriveMotion::homing() {
    QFETCH(quint8, code);
    QFETCH(qint32, startAt);
    QFETCH(quint8, direction);
    // The zero switch at physical 250; the absolute counter zeroed elsewhere on purpose.
    SimulatedDriver driver = roundNumberDriver({-5000, 250, 8000});
    // The driver is first moved to the row's start point and allowed 30 s to get there, before any
    // homing command is given.
    command(driver, Cmd::MoveBy, be32(startAt - 250), 0);
    driver.advanceTo(30000);
    // Both counters are zeroed away from the zero switch, so reading 0 after homing shows the
    // homing itself set them.
    command(driver, Cmd::ZeroAbsolute, {}, 30000);
    command(driver, Cmd::ZeroClosedLoopAbsolute, {}, 30000);
    // The homing direction goes as a single data byte.
    QCOMPARE(command(driver, code, QByteArray(1, char(direction)), 30000).error, DriveError::None);
    driver.advanceTo(31000);
    QVERIFY(driver.axis().isMoving());
    // A first status byte of 1 shows the driver still homing one second after it started.
    QCOMPARE(command(driver, Cmd::QueryStatus, {}, 31000).data[0], char(1));
    driver.advanceTo(60000);
    QVERIFY(!driver.axis().isMoving());
    // Homing ends at the zero switch with both the absolute and the closed-loop counters back at
    // 0.
    QCOMPARE(driver.absolutePosition(), 0);
    QCOMPARE(driver.closedLoopAbsolute(), 0);
    QCOMPARE(command(driver, Cmd::QueryStatus, {}, 60000).data, hex("00010001"));
    QCOMPARE(valueOf(command(driver, Cmd::QueryAbsolute, {}, 60000)), 0);
}

void TestDriveMotion::constantSpeedAndStops() {
    SimulatedDriver driver = roundNumberDriver();
    // The reverse run reaches 500 pulses/s after 0.5 s and 1000 after 1 s; the queried speed is
    // positive although the run goes in the negative direction.
    command(driver, Cmd::Run, be32(-1000), 0);
    QCOMPARE(valueOf(command(driver, Cmd::QuerySpeed, {}, 500)), 500);
    QCOMPARE(valueOf(command(driver, Cmd::QuerySpeed, {}, 2000)), 1000);
    // Ramp 1 s down from 1000 to 400 at 1000/s² ... here 0.6 s and 420 pulses.
    command(driver, Cmd::ChangeSpeed, be32(400), 2000);
    QCOMPARE(valueOf(command(driver, Cmd::QuerySpeed, {}, 3000)), 400);
    // After the 420-pulse ramp the remaining 0.4 s at 400 pulses/s adds 160, on top of 500 for the
    // ramp up and 1000 for 1 s of cruise, all negative.
    QCOMPARE(driver.absolutePosition(), -(500 + 1000 + 420 + 160));
    // Speed factor steps: 400 + 500, then back.
    command(driver, Cmd::SpeedUpByFactor, {}, 3000);
    // Asked one second after the step, the speed has already finished ramping to its new value.
    QCOMPARE(valueOf(command(driver, Cmd::QuerySpeed, {}, 4000)), 900);
    command(driver, Cmd::SlowDownByFactor, {}, 4000);
    QCOMPARE(valueOf(command(driver, Cmd::QuerySpeed, {}, 5000)), 400);
    // Decelerating stop: 0.4 s and 80 pulses to standstill.
    const qint64 before = driver.absolutePosition();
    // Run at 400 pulses/s, 1000/s² brings the axis to rest in 0.4 s, covering 400²/2000 = 80
    // pulses.
    command(driver, Cmd::StopDecelerating, {}, 5000);
    // Still moving 300 ms in and stopped 401 ms in brackets the 0.4 s stop.
    driver.advanceTo(5300);
    QVERIFY(driver.axis().isMoving());
    driver.advanceTo(5401);
    QVERIFY(!driver.axis().isMoving());
    QCOMPARE(driver.absolutePosition(), before - 80);
    // Immediate stop: standstill in the same instant.
    command(driver, Cmd::MoveBy, be32(100000), 6000);
    // After 1 s of ramp up from rest the move has covered 500 pulses, and the immediate stop
    // leaves it there; the relative counter counts from the start of this move.
    command(driver, Cmd::StopNow, {}, 7000);
    QVERIFY(!driver.axis().isMoving());
    QCOMPARE(driver.relativePosition(), 500);
    QCOMPARE(valueOf(command(driver, Cmd::QueryRelative, {}, 7000)), 500);
    // A run reversed while running ramps down first, then up the other way.
    command(driver, Cmd::Run, be32(1000), 8000);
    // The forward run is at 1000 pulses/s by 10000 ms; reversing then ramps down to 500 after 0.5
    // s, through 0 at 11000 ms, and up to -1000 by 12000 ms, where velocity is signed.
    command(driver, Cmd::Run, be32(-1000), 10000);
    driver.advanceTo(10500);
    QCOMPARE(driver.axis().velocity(), 500.0);
    driver.advanceTo(12000);
    QCOMPARE(driver.axis().velocity(), -1000.0);
}

void TestDriveMotion::queriesFollowTheClock() {
    SimulatedDriver driver = roundNumberDriver();
    command(driver, Cmd::MoveToAbsolute, be32(2000), 0);
    // Asking at 1000 ms moves the simulation to that time, when 1 s of ramp has covered 500
    // pulses; the first status byte is 1 while moving.
    QCOMPARE(valueOf(command(driver, Cmd::QueryAbsolute, {}, 1000)), 500);
    QCOMPARE(command(driver, Cmd::QueryStatus, {}, 1000).data, hex("01010101"));
    // Time never runs backwards.
    QCOMPARE(valueOf(command(driver, Cmd::QueryAbsolute, {}, 500)), 500);
    // The 2000-pulse move lasts 3 s, so by 3000 ms it has ended and the first status byte drops to
    // 0.
    QCOMPARE(valueOf(command(driver, Cmd::QueryAbsolute, {}, 3000)), 2000);
    QCOMPARE(command(driver, Cmd::QueryStatus, {}, 3000).data, hex("00010101"));
    // The relative counter counts from the start of this move: going from 2000 to -500 gives
    // -2500.
    command(driver, Cmd::MoveToAbsolute, be32(-500), 3000);
    driver.advanceTo(10000);
    QCOMPARE(driver.absolutePosition(), -500);
    QCOMPARE(driver.relativePosition(), -2500);
}

void TestDriveMotion::closedLoop() {
    SimulatedDriver driver = roundNumberDriver();
    // A gear of 4/2 makes two closed-loop counts per pulse.
    command(driver, Cmd::SetGearNumerator, be32(4), 0);
    command(driver, Cmd::SetGearDenominator, be32(2), 0);
    // Two counts per pulse: 4096 counts are 2048 pulses.
    command(driver, Cmd::MoveByCounts, be32(4096), 0);
    // A move of 4096 counts is 2048 pulses, taking 3048 ms, so 10 s is plenty for it to finish.
    driver.advanceTo(10000);
    QCOMPARE(driver.absolutePosition(), 2048);
    QCOMPARE(valueOf(command(driver, Cmd::QueryClosedLoopAbsolute, {}, 10000)), 4096);
    // A move that ran to its end leaves closed-loop error 0.
    QCOMPARE(command(driver, Cmd::QueryClosedLoopError, {}, 10000).data, hex("00"));
    // Feedback pulses are four counts each; control direction 1 reverses the move.
    command(driver, Cmd::ControlDirection, hex("01"), 10000);
    // 100 feedback pulses are 400 counts, or 200 pulses, run backwards because of the control
    // direction.
    command(driver, Cmd::MoveByFeedbackPulses, be32(100), 10000);
    driver.advanceTo(20000);
    QCOMPARE(driver.absolutePosition(), 2048 - 200);
    QCOMPARE(valueOf(command(driver, Cmd::QueryClosedLoopRelative, {}, 20000)), -400);
    // Encoder direction 1 counts the other way.
    command(driver, Cmd::EncoderDirection, hex("01"), 20000);
    // With the encoder reversed, the 1848 pulses now read as 2 × 1848 = 3696 counts with the sign
    // flipped.
    QCOMPARE(valueOf(command(driver, Cmd::QueryClosedLoopAbsolute, {}, 20000)), -3696);
    command(driver, Cmd::ZeroClosedLoopAbsolute, {}, 20000);
    // With the reversed encoder, a target of -1000 counts is 500 pulses forward from the point
    // just zeroed.
    command(driver, Cmd::MoveToClosedLoop, be32(-1000), 20000);
    driver.advanceTo(30000);
    QCOMPARE(valueOf(command(driver, Cmd::QueryClosedLoopAbsolute, {}, 30000)), -1000);
    QCOMPARE(driver.absolutePosition(), 2048 - 200 + 500);
    // A closed-loop move cut short leaves error code 1.
    command(driver, Cmd::MoveToClosedLoop, be32(-20000), 30000);
    // Stopping at once partway through a closed-loop move leaves the target unreached.
    command(driver, Cmd::StopNow, {}, 31000);
    QCOMPARE(command(driver, Cmd::QueryClosedLoopError, {}, 31000).data, hex("01"));
    QCOMPARE(valueOf(command(driver, Cmd::QueryGearNumerator, {}, 31000)), 4);
    command(driver, Cmd::FactorySettings, {}, 31000);
    // Factory settings put the gear numerator back to 1.
    QCOMPARE(valueOf(command(driver, Cmd::QueryGearNumerator, {}, 31000)), 1);
}

// At cruise (1000 pulses/s) a 100 ms lag is 100 pulses behind; at rest nothing.
void TestDriveMotion::encoderTrailsWhileMoving() {
    // The 5000-pulse move ramps for 1 s (500 pulses), cruises for 3 s and ramps down for 1 s, so
    // at 3000 ms it is at 500 + 2000 = 2500.
    SimulatedDriver driver = roundNumberDriver();
    driver.setFollowLagMs(100);
    command(driver, Cmd::MoveBy, be32(5000), 0);
    driver.advanceTo(3000);
    QCOMPARE(driver.absolutePosition(), 2500);
    // The encoder reports where the axis was 100 ms earlier; at cruise that is 100 pulses short,
    // and with the default gear one count per pulse.
    QCOMPARE(valueOf(command(driver, Cmd::QueryClosedLoopAbsolute, {}, 3000)), 2400);
    QCOMPARE(driver.closedLoopRelative(), 2400);
    driver.advanceTo(10000);
    // The move is over after 6 s, and at rest the encoder catches up exactly with the pulse
    // position.
    QCOMPARE(valueOf(command(driver, Cmd::QueryClosedLoopAbsolute, {}, 10000)), 5000);
}

void TestDriveMotion::ioSubstitutionRunsOnInputChange() {
    // Two drivers are on the bus; request and reply frames are built in RTU mode so they can be
    // compared whole.
    DriveBus bus({1, 2}, SwitchLayout{}, 6);
    const auto rtu = [](const char* text) { return BuildFrame(hex(text), ProtocolMode::Rtu); };
    // Input number 5 (IN3 and IN1): move 10000; input number 1: stop at once.
    QCOMPARE(bus.handleRequest(rtu("01400705310400002710"), 0).frame, rtu("014000"));
    // Both stored input commands are acknowledged with the same short reply frame, and storing
    // them starts no motion.
    QCOMPARE(bus.handleRequest(rtu("014003013C00"), 0).frame, rtu("014000"));
    QVERIFY(!bus.drivers()[0].axis().isMoving());
    // The input change runs one stored command, on the first driver only.
    QCOMPARE(bus.setInputs(0b00101, std::nullopt, 100).size(), 1);
    QVERIFY(bus.drivers()[0].axis().isMoving());
    QVERIFY(!bus.drivers()[1].axis().isMoving());
    QCOMPARE(bus.handleRequest(rtu("014200"), 100).frame, rtu("0142050001000101"));
    QCOMPARE(bus.handleRequest(rtu("014300"), 100).frame, rtu("01430400000005"));
    // The same combination again runs nothing; a new one runs its own command.
    QVERIFY(bus.setInputs(0b00101, std::nullopt, 200).isEmpty());
    // A new combination runs its own stop command at once; at 1000 ms the move is still ramping
    // up, so it stops somewhere between 0 and 10000.
    bus.setInputs(0b00001, 1, 1000);
    QVERIFY(!bus.drivers()[0].axis().isMoving());
    const qint64 stoppedAt = bus.drivers()[0].absolutePosition();
    QVERIFY(stoppedAt > 0 && stoppedAt < 10000);
    // Inputs with no command stored leave the motion alone.
    bus.setInputs(0b00101, 1, 1000);
    // Going back to 0b00101 at 1000 ms is a change from 0b00001, so the 10000-pulse move starts
    // again; the later 0b11111 has nothing stored and leaves that move alone.
    bus.setInputs(0b11111, 1, 1100);
    bus.advanceTo(60000);
    // The relative counter counts from the restarted move, so once it finishes it reads exactly
    // 10000.
    QCOMPARE(bus.drivers()[0].relativePosition(), 10000);
}

// The test needs no GUI, so a core application is enough to run every slot in order.
QTEST_GUILESS_MAIN(TestDriveMotion)
#include "tst_drivemotion.moc"
