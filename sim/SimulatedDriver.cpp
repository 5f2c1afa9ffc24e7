// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedDriver.h"

#include "protocol/BigEndian.h"

#include <QStringList>

#include <cmath>

namespace torvane {

namespace {

// Reads one byte as unsigned, so values 0x80 to 0xFF come out as 128 to 255 and not as negative
// chars.
quint8 byteAt(QByteArrayView data, qsizetype index) {
    return static_cast<quint8>(data[index]);
}

// Direction byte (0 forward, 1 reverse) followed by a 24-bit magnitude.
std::optional<qint64> directionAndMagnitude(QByteArrayView data) {
    // The caller has already checked the data length, so bytes 0 to 3 can be read here without a
    // bounds check.
    const quint8 direction = byteAt(data, 0);
    if (direction > 1) {
        return std::nullopt;
    }
    // The three magnitude bytes are joined high byte first, so bytes 01 00 01 F4 give magnitude
    // 500 and a result of -500.
    const qint64 magnitude =
        (qint64(byteAt(data, 1)) << 16) | (qint64(byteAt(data, 2)) << 8) | qint64(byteAt(data, 3));
    return direction == 1 ? -magnitude : magnitude;
}

// Input numbers run from 1 to 31; this bound also sizes the loops over m_ioCommands, whose 32
// slots cover every five-bit input combination.
constexpr int kInputNumbers = 32;

// Shared reply for a value outside its accepted range: it carries an error and no data.
SimulatedDriver::Outcome refuse() {
    return {DriveError::OutOfRange, {}};
}

// Sends a number as four big-endian bytes. A negative number keeps its two's-complement bits, so
// -500 goes out as FF FF FE 0C.
SimulatedDriver::Outcome value(qint64 number) {
    QByteArray bytes;
    appendBigEndian32(bytes, static_cast<quint32>(number));
    return {DriveError::None, bytes};
}

// A default Outcome has DriveError::None and empty data, which is what an acknowledgement looks
// like.
SimulatedDriver::Outcome ack() {
    return {};
}

// Accepts only 0 and 1 for on/off data bytes; any other byte makes the command be refused.
bool isFlag(quint8 byte) {
    return byte <= 1;
}

} // namespace

SimulatedDriver::SimulatedDriver(quint8 address, SwitchLayout switches, quint8 baudCode)
    : m_address(address), m_baudCode(baudCode), m_axis(switches) {}

// Returns nullopt while the feature is off, even if an earlier LastChr command stored a character.
std::optional<quint8> SimulatedDriver::lastCharacter() const {
    if (!m_lastCharacterOn) {
        return std::nullopt;
    }
    return m_lastCharacter;
}

// Turns the stored integer parameters into the axis's floating-point profile. The homing speed is
// not part of it and is passed to home() on its own.
MotionProfile SimulatedDriver::profile() const {
    return {double(m_parameters.startSpeed), double(m_parameters.maxSpeed),
            double(m_parameters.endSpeed), double(m_parameters.acceleration),
            double(m_parameters.deceleration)};
}

// Encoder counts per commanded pulse. For example, gear 4/1 gives 4, or -4 when the encoder
// direction is reversed. The denominator is at least 1 because setParameter enforces that.
double SimulatedDriver::countsPerPulse() const {
    const double ratio = double(m_gearNumerator) / double(m_gearDenominator);
    return m_encoderReversed ? -ratio : ratio;
}

// Both counters come from the one axis position minus an origin. Zeroing a counter only moves its
// origin; the axis itself is not touched.
qint64 SimulatedDriver::absolutePosition() const {
    return m_axis.position() - m_absoluteOrigin;
}

qint64 SimulatedDriver::relativePosition() const {
    return m_axis.position() - m_relativeOrigin;
}

// Once called, the driver stops hearing requests at other line speeds. A later SetBaud changes the
// speed it answers to.
void SimulatedDriver::setOwnSpeed(quint8 baudCode) {
    m_baudCode = baudCode;
    m_ownSpeedOnly = true;
}

// A driver without its own speed hears every request. Otherwise the line speed must equal the
// speed that the stored baud code stands for.
bool SimulatedDriver::hears(int lineBaud) const {
    return !m_ownSpeedOnly || baudRateForCode(m_baudCode) == lineBaud;
}

// With position 1000, velocity 2000 pulses/s and a 20 ms lag, the encoder reads 1000 - 40 = 960.
// At rest it reads the same as the commanded position.
double SimulatedDriver::encoderPosition() const {
    return double(m_axis.position()) - m_axis.velocity() * m_followLagS;
}

// Continuing that example with gear 4/1 and origin 0: (960 - 0) × 4 = 3840 counts, rounded to the
// nearest integer.
qint64 SimulatedDriver::closedLoopAbsolute() const {
    return std::llround((encoderPosition() - double(m_closedLoopAbsoluteOrigin)) *
                        countsPerPulse());
}

qint64 SimulatedDriver::closedLoopRelative() const {
    return std::llround((encoderPosition() - double(m_closedLoopRelativeOrigin)) *
                        countsPerPulse());
}

// Runs once for each homing the axis finishes. Both absolute origins move to the zero switch, so
// the absolute counters read 0 there. The relative origins are left as they are.
void SimulatedDriver::noteHoming() {
    if (m_axis.homingsCompleted() != m_homingsSeen) {
        m_homingsSeen = m_axis.homingsCompleted();
        m_absoluteOrigin = m_axis.layout().zeroSwitch;
        m_closedLoopAbsoluteOrigin = m_axis.layout().zeroSwitch;
    }
}

// Every entry point calls this first, so queries and new moves see the axis as it is at nowMs.
void SimulatedDriver::advanceTo(qint64 nowMs) {
    m_axis.advanceTo(nowMs);
    noteHoming();
    // A closed-loop move is judged only when the axis stops. Reaching exactly m_closedLoopTarget
    // clears the error; stopping anywhere else sets it.
    if (m_closedLoopMoveActive && !m_axis.isMoving()) {
        m_closedLoopMoveActive = false;
        // 1: the closed-loop move was stopped before it reached its target.
        m_closedLoopError = m_axis.position() == m_closedLoopTarget ? 0 : 1;
    }
}

// Advancing first lets any homing or closed-loop result be recorded before the substituted command
// runs.
QByteArray SimulatedDriver::setInputs(quint8 inputs, qint64 nowMs) {
    advanceTo(nowMs);
    // Only five inputs exist, so higher bits are dropped and the value indexes one of the 32
    // stored slots.
    inputs &= 0x1F;
    // An unchanged combination returns nothing, so holding the inputs steady does not repeat the
    // stored command.
    if (inputs == m_inputs) {
        return {};
    }
    m_inputs = inputs;
    // Slot 0 is never filled because storeIoCommand refuses input number 0, so releasing every
    // input returns an empty command.
    return m_ioCommands[inputs];
}

void SimulatedDriver::startMove(qint64 pulses, qint64 nowMs) {
    // Each new move restarts the relative counter at the current position, so relative position
    // then reads the distance covered by this move.
    m_relativeOrigin = m_axis.position();
    m_axis.moveBy(pulses, profile(), nowMs);
}

SimulatedDriver::Outcome SimulatedDriver::setParameter(qint32* field, QByteArrayView data,
                                                       qint32 min, qint32 max) {
    // The four data bytes are read as a signed number. A huge unsigned value therefore turns
    // negative and is refused by min, not by max.
    const qint32 number = qint32(bigEndian32At(data, 0));
    if (number < min || number > max) {
        return refuse();
    }
    *field = number;
    return ack();
}

// The flag changes only when the byte is 0 or 1; on a refusal the old value stays.
SimulatedDriver::Outcome SimulatedDriver::setFlag(bool* field, QByteArrayView data) {
    if (!isFlag(byteAt(data, 0))) {
        return refuse();
    }
    *field = byteAt(data, 0) == 1;
    return ack();
}

SimulatedDriver::Outcome SimulatedDriver::startClosedLoopMove(double counts, qint64 nowMs) {
    // Counts become pulses through the gear ratio. For example, 800 counts at 4 counts per pulse
    // is a move of 200 pulses.
    const qint64 pulses = std::llround(counts / countsPerPulse());
    // This must be set before startMove. The closed-loop relative counter then starts at the same
    // place as the pulse-based one.
    m_closedLoopRelativeOrigin = m_axis.position();
    startMove(pulses, nowMs);
    // The target is taken from the axis after the move starts; it is the only position that later
    // counts as success in advanceTo.
    m_closedLoopTarget = m_axis.moveTarget();
    m_closedLoopError = 0;
    m_closedLoopMoveActive = true;
    // A move of zero pulses may already be finished. Advancing here records its result at once
    // instead of on the next call.
    advanceTo(nowMs);
    return ack();
}

// Data: input number, then one request as [code][length][data]; the input number alone
// clears the entry.
SimulatedDriver::Outcome SimulatedDriver::storeIoCommand(QByteArrayView data) {
    // Stored data has the form [input][code][length][data...]. For example, input 3 with a command
    // whose length byte is 4 needs seven bytes in all.
    const int inputNumber = byteAt(data, 0);
    if (inputNumber < 1 || inputNumber >= kInputNumbers) {
        return refuse();
    }
    const QByteArrayView command = data.sliced(1);
    if (command.isEmpty()) {
        m_ioCommands[std::size_t(inputNumber)].clear();
        return ack();
    }
    // The length byte must match the bytes that follow it, so a length byte of 4 needs exactly six
    // command bytes.
    if (command.size() < 2 || byteAt(command, 1) != command.size() - 2) {
        return {DriveError::DataLength, {}};
    }
    const quint8 code = byteAt(command, 0);
    const DriverCommand* shape = findDriverCommand(code);
    if (shape == nullptr) {
        return {DriveError::UnknownCommand, {}};
    }
    // A stored command may not itself store or read IO commands, which keeps substituted commands
    // from changing the table.
    if (code == Cmd::StoreIoCommand || code == Cmd::ReadIoCommand) {
        return refuse();
    }
    const int length = byteAt(command, 1);
    // The stored command's length is checked against its own code's shape, just as a request from
    // the line would be.
    if (length < shape->minDataLength || length > shape->maxDataLength) {
        return {DriveError::DataLength, {}};
    }
    m_ioCommands[std::size_t(inputNumber)] = command.toByteArray();
    return ack();
}

// Restores only the motion, closed-loop and reply settings. Address, baud code, register base,
// stored IO commands, outputs, CAN settings and all origins keep their values.
void SimulatedDriver::restoreFactorySettings() {
    m_parameters = MotionParameters{};
    m_speedFactor = 500;
    m_gearNumerator = 1;
    m_gearDenominator = 1;
    m_encoderReversed = false;
    m_controlReversed = false;
    m_accumulatedError = false;
    m_checksumIgnored = false;
    m_padReplies = false;
    m_lastCharacterOn = false;
    m_lastCharacter = 0;
}

// Set commands answer with an acknowledgement and query commands answer with data. A refusal or
// other error carries no data.
SimulatedDriver::Outcome SimulatedDriver::execute(quint8 code, QByteArrayView data, qint64 nowMs) {
    advanceTo(nowMs);
    Outcome outcome;
    switch (code) {
    case Cmd::Handshake:
    case Cmd::QueryAddress:
        return ack();
    case Cmd::SetAddress:
        // Address 0 is refused as a new driver address.
        if (byteAt(data, 0) == 0) {
            return refuse();
        }
        m_address = byteAt(data, 0);
        return ack();
    case Cmd::QueryBaud:
        return {DriveError::None, QByteArray(1, char(m_baudCode))};
    case Cmd::SetBaud:
        // Only codes from kFirstBaudCode to kLastBaudCode are accepted. The new speed takes effect
        // only through hears() for drivers that have their own speed.
        if (byteAt(data, 0) < kFirstBaudCode || byteAt(data, 0) > kLastBaudCode) {
            return refuse();
        }
        m_baudCode = byteAt(data, 0);
        return ack();
    case Cmd::SetStartSpeed:
        return setParameter(&m_parameters.startSpeed, data, 0, kSpeedLimit);
    case Cmd::QueryStartSpeed:
        return value(m_parameters.startSpeed);
    case Cmd::SetMaxSpeed:
        return setParameter(&m_parameters.maxSpeed, data, 1, kSpeedLimit);
    case Cmd::QueryMaxSpeed:
        return value(m_parameters.maxSpeed);
    case Cmd::SetEndSpeed:
        return setParameter(&m_parameters.endSpeed, data, 0, kSpeedLimit);
    case Cmd::QueryEndSpeed:
        return value(m_parameters.endSpeed);
    case Cmd::SetAcceleration:
        return setParameter(&m_parameters.acceleration, data, 1, kAccelerationLimit);
    case Cmd::QueryAcceleration:
        return value(m_parameters.acceleration);
    case Cmd::SetDeceleration:
        return setParameter(&m_parameters.deceleration, data, 1, kAccelerationLimit);
    case Cmd::QueryDeceleration:
        return value(m_parameters.deceleration);
    case Cmd::SetHomingSpeed:
        return setParameter(&m_parameters.homingSpeed, data, 1, kSpeedLimit);
    case Cmd::QueryHomingSpeed:
        return value(m_parameters.homingSpeed);
    case Cmd::MoveBy:
        // The casts sign-extend, so a negative 32-bit number moves the axis backward.
        startMove(qint32(bigEndian32At(data, 0)), nowMs);
        return ack();
    case Cmd::MoveByDirection: {
        const auto pulses = directionAndMagnitude(data);
        if (!pulses) {
            return refuse();
        }
        startMove(*pulses, nowMs);
        return ack();
    }
    case Cmd::MoveToAbsolute:
        // The move is the distance from the current absolute reading. For example, target 1500
        // from 1000 moves 500 pulses, and target 800 moves -300.
        startMove(qint64(qint32(bigEndian32At(data, 0))) - absolutePosition(), nowMs);
        return ack();
    case Cmd::Run:
    case Cmd::RunDirection: {
        // Run takes a signed speed. RunDirection takes a direction byte with a magnitude. Both are
        // bounded by kSpeedLimit in either direction.
        const auto speed = code == Cmd::Run ? std::optional<qint64>(qint32(bigEndian32At(data, 0)))
                                            : directionAndMagnitude(data);
        if (!speed || std::abs(*speed) > kSpeedLimit) {
            return refuse();
        }
        m_relativeOrigin = m_axis.position();
        m_axis.run(double(*speed), profile(), nowMs);
        return ack();
    }
    case Cmd::ChangeSpeed: {
        const qint32 speed = qint32(bigEndian32At(data, 0));
        // ChangeSpeed accepts only a non-negative speed; it does not reverse a run.
        if (speed < 0 || speed > kSpeedLimit) {
            return refuse();
        }
        m_axis.changeRunSpeed(speed, profile(), nowMs);
        return ack();
    }
    case Cmd::SpeedUpByFactor:
    case Cmd::SlowDownByFactor: {
        // Uses the speed magnitude. From 2000 with factor 500, speeding up gives 2500. From 300,
        // slowing down clamps to 0.
        const double now = std::abs(m_axis.velocity());
        const double step = code == Cmd::SpeedUpByFactor ? m_speedFactor : -m_speedFactor;
        m_axis.changeRunSpeed(std::clamp(now + step, 0.0, double(kSpeedLimit)), profile(), nowMs);
        return ack();
    }
    case Cmd::QuerySpeed:
        return value(std::llround(std::abs(m_axis.velocity())));
    case Cmd::QueryAbsolute:
        return value(absolutePosition());
    case Cmd::ZeroAbsolute:
        m_absoluteOrigin = m_axis.position();
        return ack();
    case Cmd::QueryRelative:
        return value(relativePosition());
    case Cmd::ZeroRelative:
        m_relativeOrigin = m_axis.position();
        return ack();
    case Cmd::QueryStatus: {
        // Switch bytes are 1 while the switch is NOT active.
        QByteArray status(4, '\0');
        status[0] = char(m_axis.isMoving() ? 1 : 0);
        status[1] = char(m_axis.leftLimitActive() ? 0 : 1);
        status[2] = char(m_axis.zeroSwitchActive() ? 0 : 1);
        status[3] = char(m_axis.rightLimitActive() ? 0 : 1);
        return {DriveError::None, status};
    }
    case Cmd::StopNow:
        // Advancing right after the stop lets a closed-loop move in progress record its error
        // within this same command.
        m_axis.stopNow(nowMs);
        advanceTo(nowMs);
        return ack();
    case Cmd::StopDecelerating:
        m_axis.stopDecelerating(profile(), nowMs);
        advanceTo(nowMs);
        return ack();
    case Cmd::Home1:
    case Cmd::Home2:
    case Cmd::Home3:
        if (!isFlag(byteAt(data, 0))) {
            return refuse();
        }
        m_relativeOrigin = m_axis.position();
        // A data byte of 1 is passed to the axis as true and 0 as false; any other byte is refused
        // first. The stored homing speed is used for the homing run.
        m_axis.home(byteAt(data, 0) == 1, m_parameters.homingSpeed, profile(), nowMs);
        advanceTo(nowMs);
        return ack();
    case Cmd::SetRegisterBase: {
        const qint32 base = qint32(bigEndian32At(data, 0));
        // Bases above kRegisterBaseLimit are refused, so the value fits the quint16 field without
        // wrapping.
        if (base < 0 || base > kRegisterBaseLimit) {
            return refuse();
        }
        m_registerBase = quint16(base);
        return ack();
    }
    case Cmd::StoreIoCommand:
        return storeIoCommand(data);
    case Cmd::ReadIoCommand: {
        const int inputNumber = byteAt(data, 0);
        if (inputNumber < 1 || inputNumber >= kInputNumbers) {
            return refuse();
        }
        // The reply repeats the input number, then the stored command. It is the number alone when
        // that slot is empty.
        outcome.data = QByteArray(1, char(inputNumber)) + m_ioCommands[std::size_t(inputNumber)];
        return outcome;
    }
    case Cmd::QueryInputs: {
        // One byte per input, IN1 first; 1 while the input is off.
        QByteArray inputs(5, '\0');
        for (int i = 0; i < 5; ++i) {
            inputs[i] = char((m_inputs >> i) & 1 ? 0 : 1);
        }
        return {DriveError::None, inputs};
    }
    case Cmd::QueryInputNumber:
        return value(m_inputs);
    case Cmd::SetSpeedFactor:
        return setParameter(&m_speedFactor, data, 0, kSpeedLimit);
    case Cmd::FactorySettings:
        restoreFactorySettings();
        return ack();
    case Cmd::ChecksumOption:
        return setFlag(&m_checksumIgnored, data);
    case Cmd::ReplyLengthOption:
        return setFlag(&m_padReplies, data);
    case Cmd::CanFrameType:
        if (!isFlag(byteAt(data, 0))) {
            return refuse();
        }
        m_canFrameType = byteAt(data, 0);
        return ack();
    case Cmd::CanBitRate:
        // Only bit-rate codes from 1 to 18 are accepted.
        if (byteAt(data, 0) < 1 || byteAt(data, 0) > 18) {
            return refuse();
        }
        m_canBitRate = byteAt(data, 0);
        return ack();
    case Cmd::CanSend:
        // The frame is stored as given, and summary() shows the last one in hex.
        m_canSent = data.toByteArray();
        return ack();
    case Cmd::LastChr:
        if (!isFlag(byteAt(data, 0))) {
            return refuse();
        }
        m_lastCharacterOn = byteAt(data, 0) == 1;
        // The character byte is stored even when the flag turns the feature off. lastCharacter()
        // hides it in that case.
        m_lastCharacter = byteAt(data, 1);
        return ack();
    case Cmd::SetOutputs:
        if (!isFlag(byteAt(data, 0)) || !isFlag(byteAt(data, 1))) {
            return refuse();
        }
        m_output1 = byteAt(data, 0) == 1;
        m_output2 = byteAt(data, 1) == 1;
        return ack();
    case Cmd::MoveByCounts:
    case Cmd::MoveByFeedbackPulses: {
        // Feedback pulses count four quadrature counts; control direction 1 reverses
        // these relative moves.
        const double counts = double(qint32(bigEndian32At(data, 0))) *
                              (code == Cmd::MoveByFeedbackPulses ? 4.0 : 1.0);
        return startClosedLoopMove(m_controlReversed ? -counts : counts, nowMs);
    }
    case Cmd::MoveToClosedLoop:
        return startClosedLoopMove(
            double(qint32(bigEndian32At(data, 0))) - double(closedLoopAbsolute()), nowMs);
    case Cmd::QueryClosedLoopAbsolute:
        return value(closedLoopAbsolute());
    case Cmd::ZeroClosedLoopAbsolute:
        // Zeroing uses the commanded position, not the lagging encoder position. A moving axis
        // therefore reads minus its lag times the gear ratio right afterward.
        m_closedLoopAbsoluteOrigin = m_axis.position();
        return ack();
    case Cmd::QueryClosedLoopRelative:
        return value(closedLoopRelative());
    case Cmd::ZeroClosedLoopRelative:
        m_closedLoopRelativeOrigin = m_axis.position();
        return ack();
    case Cmd::EncoderDirection:
        return setFlag(&m_encoderReversed, data);
    case Cmd::ControlDirection:
        return setFlag(&m_controlReversed, data);
    case Cmd::AccumulatedErrorMode:
        return setFlag(&m_accumulatedError, data);
    case Cmd::SetGearNumerator:
        return setParameter(&m_gearNumerator, data, 1, kGearLimit);
    case Cmd::QueryGearNumerator:
        return value(m_gearNumerator);
    case Cmd::SetGearDenominator:
        return setParameter(&m_gearDenominator, data, 1, kGearLimit);
    case Cmd::QueryGearDenominator:
        return value(m_gearDenominator);
    case Cmd::QueryClosedLoopError:
        return {DriveError::None, QByteArray(1, char(m_closedLoopError))};
    default:
        return {DriveError::UnknownCommand, {}};
    }
}

QString SimulatedDriver::summary() const {
    // The names are indexed by the axis mode's value, so their order must follow that mode's
    // numbering.
    const char* modes[] = {"stopped", "moving", "running", "homing", "stopping"};
    auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    QStringList lines;
    lines << QStringLiteral("driver %1: baud code %2, register base %3")
                 .arg(m_address)
                 .arg(m_baudCode)
                 .arg(m_registerBase);
    lines << QStringLiteral("  %1, speed %2, absolute %3, relative %4")
                 .arg(QLatin1String(modes[int(m_axis.mode())]))
                 .arg(std::llround(m_axis.velocity()))
                 .arg(absolutePosition())
                 .arg(relativePosition());
    lines << QStringLiteral("  switches: left %1, zero %2, right %3")
                 .arg(onOff(m_axis.leftLimitActive()), onOff(m_axis.zeroSwitchActive()),
                      onOff(m_axis.rightLimitActive()));
    lines << QStringLiteral("  start %1, max %2, end %3, accel %4, decel %5, homing %6")
                 .arg(m_parameters.startSpeed)
                 .arg(m_parameters.maxSpeed)
                 .arg(m_parameters.endSpeed)
                 .arg(m_parameters.acceleration)
                 .arg(m_parameters.deceleration)
                 .arg(m_parameters.homingSpeed);
    lines << QStringLiteral("  closed loop: gear %1/%2, absolute %3, relative %4, error %5")
                 .arg(m_gearNumerator)
                 .arg(m_gearDenominator)
                 .arg(closedLoopAbsolute())
                 .arg(closedLoopRelative())
                 .arg(m_closedLoopError);
    QStringList stored;
    // Lists each input number that has a stored command, as number=hex bytes.
    for (int n = 1; n < kInputNumbers; ++n) {
        if (!m_ioCommands[std::size_t(n)].isEmpty()) {
            stored << QStringLiteral("%1=%2").arg(n).arg(
                QString::fromLatin1(m_ioCommands[std::size_t(n)].toHex(' ').toUpper()));
        }
    }
    lines << QStringLiteral("  CAN: %1 frames, bit-rate code %2, last sent %3; speed factor %4; "
                            "accumulated error %5")
                 .arg(m_canFrameType == 1 ? QStringLiteral("extended") : QStringLiteral("standard"))
                 .arg(m_canBitRate)
                 .arg(m_canSent.isEmpty() ? QStringLiteral("nothing")
                                          : QString::fromLatin1(m_canSent.toHex(' ').toUpper()))
                 .arg(m_speedFactor)
                 .arg(onOff(m_accumulatedError));
    // Inputs are printed as five binary digits, IN5 first. For example, only IN1 active prints
    // 00001.
    lines << QStringLiteral("  inputs IN5..IN1 %1, K1 %2, K2 %3, IO commands: %4")
                 .arg(m_inputs, 5, 2, QLatin1Char('0'))
                 .arg(onOff(m_output1), onOff(m_output2),
                      stored.isEmpty() ? QStringLiteral("none") : stored.join(QLatin1Char(' ')));
    return lines.join(QLatin1Char('\n'));
}

} // namespace torvane
