// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandTable.h"
#include "MotionAxis.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace torvane {

// The six motion parameters as the driver stores them (pulses/s and pulses/s²).
struct MotionParameters {
    qint32 startSpeed = 500;
    qint32 maxSpeed = 10000;
    qint32 endSpeed = 500;
    qint32 acceleration = 20000;
    qint32 deceleration = 20000;
    qint32 homingSpeed = 2000;
};

// Highest speed any command accepts, and the highest acceleration.
constexpr qint32 kSpeedLimit = 1000000;
constexpr qint32 kAccelerationLimit = 100000000;
// Highest register base: register numbers stay 16-bit for every command code.
constexpr qint32 kRegisterBaseLimit = 65503;
constexpr qint32 kGearLimit = 65535;

// One simulated driver: its settings, its axis and counters, the closed-loop side, its
// inputs and outputs, and the IO substitution commands stored per input number.
class SimulatedDriver {
public:
    struct Outcome {
        quint8 error = DriveError::None;
        QByteArray data; // the reply's data bytes; empty for an acknowledgement
    };

    SimulatedDriver(quint8 address, SwitchLayout switches, quint8 baudCode);

    // The caller has checked that the code is known and the data length fits its shape.
    Outcome execute(quint8 code, QByteArrayView data, qint64 nowMs);
    void advanceTo(qint64 nowMs);

    // Sets IN1 (bit 0) to IN5 (bit 4), 1 = active. Returns the stored IO substitution
    // command ([code][length][data]) that the new combination selects, if any.
    QByteArray setInputs(quint8 inputs, qint64 nowMs);

    quint8 address() const { return m_address; }
    quint8 baudCode() const { return m_baudCode; }
    // A driver with its own speed hears only requests sent at that speed; the others hear
    // every request (a pseudo-terminal has no real speed).
    void setOwnSpeed(quint8 baudCode);
    bool hears(int lineBaud) const;
    // The encoder trails the commanded position by what the axis covers in this time, so the
    // following error grows with speed and is zero at rest.
    void setFollowLagMs(int lagMs) { m_followLagS = lagMs / 1000.0; }
    bool checksumIgnored() const { return m_checksumIgnored; }
    bool padsReplies() const { return m_padReplies; }
    std::optional<quint8> lastCharacter() const;
    quint16 registerBase() const { return m_registerBase; }
    const MotionAxis& axis() const { return m_axis; }
    qint64 absolutePosition() const;
    qint64 relativePosition() const;
    qint64 closedLoopAbsolute() const;
    qint64 closedLoopRelative() const;

    // Several lines describing the state, for the console.
    QString summary() const;

private:
    Outcome setParameter(qint32* field, QByteArrayView data, qint32 min, qint32 max);
    Outcome setFlag(bool* field, QByteArrayView data);
    Outcome storeIoCommand(QByteArrayView data);
    Outcome startClosedLoopMove(double counts, qint64 nowMs);
    void startMove(qint64 pulses, qint64 nowMs);
    void restoreFactorySettings();
    MotionProfile profile() const;
    double countsPerPulse() const;
    double encoderPosition() const;
    void noteHoming();

    quint8 m_address;
    quint8 m_baudCode;
    bool m_ownSpeedOnly = false;
    double m_followLagS = 0;
    MotionParameters m_parameters;
    MotionAxis m_axis;
    int m_homingsSeen = 0;
    qint64 m_absoluteOrigin = 0;
    qint64 m_relativeOrigin = 0;
    qint32 m_speedFactor = 500;
    quint16 m_registerBase = 0;
    bool m_checksumIgnored = false;
    bool m_padReplies = false;
    bool m_lastCharacterOn = false;
    quint8 m_lastCharacter = 0;
    bool m_output1 = false;
    bool m_output2 = false;
    quint8 m_canFrameType = 0;
    quint8 m_canBitRate = 12;
    QByteArray m_canSent;
    quint8 m_inputs = 0;
    std::array<QByteArray, 32> m_ioCommands;

    qint32 m_gearNumerator = 1;
    qint32 m_gearDenominator = 1;
    bool m_encoderReversed = false;
    bool m_controlReversed = false;
    bool m_accumulatedError = false;
    qint64 m_closedLoopAbsoluteOrigin = 0;
    qint64 m_closedLoopRelativeOrigin = 0;
    bool m_closedLoopMoveActive = false;
    qint64 m_closedLoopTarget = 0;
    quint8 m_closedLoopError = 0;
};

} // namespace torvane
