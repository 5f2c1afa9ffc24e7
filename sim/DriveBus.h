// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimulatedDriver.h"
#include "link/FrameCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <optional>

namespace torvane {

// What goes back on the line for one request.
struct BusReply {
    QByteArray frame;     // empty when nobody answers
    QByteArray trailer;   // the LastChr character, sent right after the frame
    quint8 responder = 0; // address of the driver that answers
};

// The drivers on one RS-485 line and the protocol between the line and them: framing in
// and out (RTU, ASC, standard Modbus function 3/16), addressing, checksum and length
// checks, failure replies.
class DriveBus {
public:
    DriveBus(const QList<quint8>& addresses, SwitchLayout switches, quint8 baudCode);

    // One gathered request, as it came off the line.
    BusReply handleRequest(QByteArrayView frame, qint64 nowMs);
    void advanceTo(qint64 nowMs);
    // The speed the line runs at as requests arrive (0: unknown, everyone hears).
    void setLineSpeed(int baud) { m_lineSpeed = baud; }
    // Drivers that answer only at their own speed, and the lag of every encoder.
    void setOwnSpeed(quint8 address, quint8 baudCode);
    void setFollowLagMs(int lagMs);

    // Sets the inputs of every driver, or of the driver at address, and runs the IO
    // substitution commands the new combination selects. One line per command run.
    QStringList setInputs(quint8 inputs, std::optional<quint8> address, qint64 nowMs);

    // The baud-rate code last set by a command since the previous call.
    std::optional<quint8> takeBaudChange();

    QString summary() const;
    const QList<SimulatedDriver>& drivers() const { return m_drivers; }

private:
    SimulatedDriver* driverAt(quint8 address);
    // The driver at the address if it can make out the request at the line's speed.
    SimulatedDriver* listenerAt(quint8 address);
    SimulatedDriver* firstListener();
    bool hears(const SimulatedDriver& driver) const;
    SimulatedDriver::Outcome run(SimulatedDriver& driver, quint8 code, QByteArrayView data,
                                 qint64 nowMs);
    BusReply handleDriverRequest(QByteArrayView request, bool checksumOk, ProtocolMode mode,
                                 qint64 nowMs);
    BusReply handlePlcRequest(QByteArrayView frame, qint64 nowMs);
    QByteArray plcReply(SimulatedDriver& driver, QByteArrayView body, qint64 nowMs);

    QList<SimulatedDriver> m_drivers;
    std::optional<quint8> m_baudChange;
    int m_lineSpeed = 0;
};

} // namespace torvane
